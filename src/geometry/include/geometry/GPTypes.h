// The drawing layer's value records: points and rectangles in panel client pixels
// (origin top-left, x to the right, y downwards). Plain data, no behaviour.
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
