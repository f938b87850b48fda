/*
 * Turns each figure of a path into a closed polygon, with chords in place of its cubics. A figure
 * with a non-finite point is dropped, and one that reaches past coordinateLimit is clipped to that
 * square.
 */
#include "geometry/Flatten.h"

#include "geometry/Bezier.h"
#include "geometry/Clip.h"

#include <algorithm>
#include <cmath>

namespace {

// Deep enough for a tolerance of a 64th of a pixel on any curve within coordinateLimit: each
// halving quarters a piece's distance from its chord.
constexpr int maxDepth = 32;

void ClipToSquare(Polygon& polygon, double limit)
{
    std::vector<Homogeneous> h;
    h.reserve(polygon.size());
    // Weight 1 lets the homogeneous clipper work on plane points.
    for (const Point2& p : polygon)
        h.push_back({p.x, p.y, 1});
    for (const HalfSpace& plane : BoxPlanes(-limit, -limit, limit, limit))
        ClipPolygon(h, plane);
    polygon.clear();
    // Interpolated crossings may round slightly past the edge.
    for (const Homogeneous& p : h)
        polygon.push_back({std::clamp(p.x, -limit, limit), std::clamp(p.y, -limit, limit)});
}

} // namespace

Polygons FlattenPath(const Path& path, double flatness)
{
    auto flat = [flatness](const Point2(&q)[4]) { return IsFlat(q, flatness); };
    auto point = [&](std::size_t i) { return Point2{path.points[i].x, path.points[i].y}; };
    Polygons polygons;
    for (Polygon& polygon : FlattenFigures<Point2>(path, point, flat, maxDepth)) {
        // Tested before clipping, whose interpolation would spread a NaN to new points.
        if (!std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return Finite({p.x, p.y}); }))
            continue;
        if (!std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return WithinLimit({p.x, p.y}); }))
            ClipToSquare(polygon, coordinateLimit);
        // Clipping may leave nothing, and fewer than three points enclose no area.
        if (polygon.size() >= 3)
            polygons.push_back(std::move(polygon));
    }
    return polygons;
}
