#include "Flatten.h"

#include "Clip.h"

#include <algorithm>
#include <cmath>

namespace {

// Deep enough for a tolerance of a 64th of a pixel on any curve within 2^24 pixels.
constexpr int maxDepth = 32;

double SquaredDistanceToSegment(Point2 p, Point2 a, Point2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

Point2 Mid(Point2 a, Point2 b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The curve lies in the hull of its control points, so their distance from the chord
// bounds the curve's.
void FlattenCubic(const Point2 (&q)[4], double tolerance2, int depth, Polygon& out)
{
    if (depth == maxDepth
        || (SquaredDistanceToSegment(q[1], q[0], q[3]) <= tolerance2
            && SquaredDistanceToSegment(q[2], q[0], q[3]) <= tolerance2)) {
        out.push_back(q[3]);
        return;
    }
    const Point2 ab = Mid(q[0], q[1]), bc = Mid(q[1], q[2]), cd = Mid(q[2], q[3]);
    const Point2 abc = Mid(ab, bc), bcd = Mid(bc, cd), middle = Mid(abc, bcd);
    FlattenCubic({q[0], ab, abc, middle}, tolerance2, depth + 1, out);
    FlattenCubic({middle, bcd, cd, q[3]}, tolerance2, depth + 1, out);
}

bool Finite(const Polygon& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

bool Within(const Polygon& polygon, double limit)
{
    return std::all_of(polygon.begin(), polygon.end(),
                       [limit](Point2 p) { return std::abs(p.x) <= limit && std::abs(p.y) <= limit; });
}

void ClipToSquare(Polygon& polygon, double limit)
{
    std::vector<Homogeneous> h;
    h.reserve(polygon.size());
    for (const Point2& p : polygon)
        h.push_back({p.x, p.y, 1});
    for (const HalfSpace& plane : BoxPlanes(-limit, -limit, limit, limit))
        ClipPolygon(h, plane);
    polygon.clear();
    for (const Homogeneous& p : h)
        polygon.push_back({std::clamp(p.x, -limit, limit), std::clamp(p.y, -limit, limit)});
}

} // namespace

Polygons FlattenPath(const Path& path, double flatness, double limit)
{
    auto point = [&](std::size_t i) { return Point2{path.points[i].X, path.points[i].Y}; };
    Polygons polygons;
    for (const Figure& figure : Figures(path)) {
        Polygon polygon{point(figure.first)};
        for (std::size_t i = figure.first + 1; i <= figure.last; ++i) {
            const bool cubic = (path.types[i] & PathPointTypeTypeMask) == PathPointTypeBezier;
            if (cubic && i + 2 <= figure.last) {
                FlattenCubic({polygon.back(), point(i), point(i + 1), point(i + 2)}, flatness * flatness, 0, polygon);
                i += 2;
            } else {
                polygon.push_back(point(i));
            }
        }
        if (!Finite(polygon))
            continue;
        if (!Within(polygon, limit))
            ClipToSquare(polygon, limit);
        if (polygon.size() >= 3)
            polygons.push_back(std::move(polygon));
    }
    return polygons;
}
