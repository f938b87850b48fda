/*
 * Builds and reads paths kept as two parallel arrays, points and type bytes. Append grows both
 * together, so an index names the same point in each; AddEllipse writes one closed figure through
 * it, and Bounds and Figures only read.
 */
#include "geometry/Path.h"

#include <algorithm>

namespace {

// The control points' distance along the tangents, over the radius, that puts each quarter's
// middle on the circle: 4/3 (sqrt 2 - 1).
constexpr double kappa = 0.5522847498307936;

void Append(Path& path, double x, double y, std::uint8_t type)
{
    path.points.push_back({float(x), float(y)});
    path.types.push_back(type);
}

} // namespace

void AddEllipse(Path& path, int x, int y, int width, int height)
{
    // Dividing by 2.0 keeps the half of odd sizes: width 5 gives radius 2.5.
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    const double cx = x + rx;
    const double cy = y + ry;
    const double kx = rx * kappa;
    const double ky = ry * kappa;

    Append(path, cx + rx, cy, pathpoint::start);
    const double quarter[4][6] = {
        {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry},
        {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy},
        {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry},
        {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy},
    };
    for (const auto& q : quarter)
        for (int i = 0; i < 6; i += 2)
            Append(path, q[i], q[i + 1], pathpoint::cubic);
    // The last point repeats the start; or-ing the flag in keeps its cubic kind.
    path.types.back() |= pathpoint::close;
}

// Control points count too, so the box can exceed the curve itself.
Rect2f Bounds(const Path& path)
{
    if (path.points.empty())
        return {};
    float left = path.points.front().x, right = left;
    float top = path.points.front().y, bottom = top;
    for (const Point2f& p : path.points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

std::vector<Figure> Figures(const Path& path)
{
    std::vector<Figure> figures;
    for (std::size_t i = 0; i < path.types.size(); ++i) {
        const std::uint8_t kind = path.types[i] & pathpoint::kindMask;
        // A point after a close opens a figure even without a start marker.
        if (kind == pathpoint::start || figures.empty() || figures.back().closed)
            figures.push_back({i, i, false});
        // Inclusive: one ellipse's 13 points give first 0, last 12.
        figures.back().last = i;
        figures.back().closed = (path.types[i] & pathpoint::close) != 0;
    }
    return figures;
}
