// A path as a list of points, each with its kind: the start of a figure, the end of a
// straight line, or one of the three points of a cubic Bezier; the last point of a closed
// figure also carries the close flag.
#pragma once

#include "geometry/Polygon.h"

#include <cstdint>
#include <vector>

// What a point of a path is: its kind (the bits of kindMask), and the close flag.
namespace pathpoint {
inline constexpr std::uint8_t start = 0;
inline constexpr std::uint8_t line = 1;
inline constexpr std::uint8_t cubic = 3;
inline constexpr std::uint8_t kindMask = 0x07;
inline constexpr std::uint8_t close = 0x80;
} // namespace pathpoint

struct Path {
    std::vector<Point2f> points;
    std::vector<std::uint8_t> types;
    FillRule fillRule = FillRule::EvenOdd;
};

// Appends the closed figure of four cubic Beziers inscribed in the rectangle, starting
// at the middle of its right side and running clockwise on screen.
void AddEllipse(Path& path, int x, int y, int width, int height);

// The rectangle spanned by every point of the path, control points included. For an
// ellipse the control points lie on its bounding rectangle, so this is exact there.
// An empty path gives the empty rectangle at the origin.
Rect2f Bounds(const Path& path);

// One figure of a path: the index range [first, last] and whether it is closed.
struct Figure {
    std::size_t first = 0;
    std::size_t last = 0;
    bool closed = false;
};
std::vector<Figure> Figures(const Path& path);
