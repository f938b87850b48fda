#include "classlib/Canvas.h"

void TCanvas::FillRect(const TRect& rect, TColor color)
{
    if (handle)
        handle->FillSolidRect(rect.Left, rect.Top, rect.Right, rect.Bottom, ColorToRGB(color, *palette));
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    const int right = rect.Right - 1, bottom = rect.Bottom - 1;
    for (int x = rect.Left; x <= right; x += 2) {
        FillRect({x, rect.Top, x + 1, rect.Top + 1}, clWindowText);
        FillRect({x, bottom, x + 1, bottom + 1}, clWindowText);
    }
    for (int y = rect.Top + 2; y < bottom; y += 2) {
        FillRect({rect.Left, y, rect.Left + 1, y + 1}, clWindowText);
        FillRect({right, y, right + 1, y + 1}, clWindowText);
    }
}
