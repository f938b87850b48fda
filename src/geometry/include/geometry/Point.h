// Points and rectangles of the plane, in the drawing's coordinates (origin top-left, x to the
// right, y downwards). A path keeps its points in 32-bit floats, as the drawing library that
// hands them over does, so that every rounding of theirs is the same here; its arithmetic is
// done in doubles. Plain data, no behaviour.
#pragma once

struct Point2 {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point2&, const Point2&) = default;
};

struct Point2f {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point2f&, const Point2f&) = default;
};

struct Rect2f {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const Rect2f&, const Rect2f&) = default;
};
