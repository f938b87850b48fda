/*
 * Sets up a pen and checks its width, in construction too.
 */
#include "drawing/Pen.h"

#include <cmath>

TGPPen::TGPPen(ARGB color, float width, Unit)
    : color(color)
{
    SetWidth(width);
}

Status TGPPen::SetWidth(float newWidth)
{
    if (!IsUsable())
        return SetStatus(GdiplusNotInitialized);
    // Negated so that NaN fails too.
    if (!(newWidth > 0) || !std::isfinite(newWidth))
        return SetStatus(InvalidParameter);
    width = newWidth;
    return Ok;
}
