/*
 * Fills rectangles through the handle, and draws nothing without one.
 */
#include "classlib/Canvas.h"

void TCanvas::FillRect(const TRect& rect, TColor color)
{
    if (handle)
        handle->FillSolidRect(rect.Left, rect.Top, rect.Right, rect.Bottom, ColorToRGB(color, *palette));
}
