// Stands in for the drawing library's pen: a solid colour and a width, with flat caps and
// mitred joins. Left out: dash styles, caps, compound pens and pen transforms.
#pragma once

#include "drawing/GdiplusBase.h"

#include <cstdint>

using ARGB = std::uint32_t;

// With no world transform a world unit is one pixel.
enum Unit { UnitWorld };

class TGPPen : public GdiplusBase {
public:
    explicit TGPPen(ARGB color, float width = 1.0f, Unit unit = UnitWorld);

    // Later strokes are this wide; a width that is not finite and positive is refused.
    Status SetWidth(float width);

    ARGB GetColor() const { return color; }
    float GetWidth() const { return width; }

private:
    ARGB color;
    float width = 1.0f;
};
