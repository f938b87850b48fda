// Stands in for the drawing library's value records: a point and a rectangle of 32-bit
// floats, in the logical pixels of the device context drawn on (origin top-left, x to the
// right, y downwards). Left out: the integer records, sizes and their arithmetic.
#pragma once

struct TGPPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TGPPointF&, const TGPPointF&) = default;
};

struct TGPRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TGPRectF&, const TGPRectF&) = default;
};
