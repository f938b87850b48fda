#include "geometry/Warp.h"

#include "geometry/Bezier.h"
#include "geometry/Clip.h"

#include <algorithm>
#include <cmath>

namespace {

// Deep enough for a tolerance of 0.25 on any curve that fits inside coordinateLimit; the pieces
// that still fail at this depth straddle the horizon and are clipped away.
constexpr int maxDepth = 24;

// On points scaled to unit size, a million times below 2^-20, the least weight that such a
// point within the limit has: only rounding at the cone's apex makes a point weigh less.
constexpr double vanishingWeight = 1e-12;

Point2 Project(const Homogeneous& h)
{
    return {h.x / h.w, h.y / h.w};
}

bool OutsideLimit(const Point2 (&p)[4])
{
    auto all = [&](auto outside) { return std::all_of(std::begin(p), std::end(p), outside); };
    return all([](Point2 q) { return q.x < -coordinateLimit; }) || all([](Point2 q) { return q.x > coordinateLimit; })
        || all([](Point2 q) { return q.y < -coordinateLimit; }) || all([](Point2 q) { return q.y > coordinateLimit; });
}

// Whether the chord may stand for the mapped cubic. With all weights positive the mapped
// curve is a rational Bezier inside the hull of its projected control points, which IsFlat
// then bounds as it does a plain cubic's. With all weights non-positive the piece lies behind
// the horizon and is clipped away whatever replaces it.
bool ChordSuffices(const Homogeneous (&q)[4], double flatness)
{
    const bool ahead = std::all_of(std::begin(q), std::end(q), [](const Homogeneous& h) { return h.w > 0; });
    if (!ahead)
        return std::all_of(std::begin(q), std::end(q), [](const Homogeneous& h) { return h.w <= 0; });
    const Point2 p[4] = {Project(q[0]), Project(q[1]), Project(q[2]), Project(q[3])};
    // A hull wholly past one side of the limit cannot reach inside it, nor can its chord.
    if (OutsideLimit(p))
        return true;
    return IsFlat(p, flatness);
}

} // namespace

bool WarpPath(Path& path, const std::array<Point2f, 4>& corners, const Rect2f& source, double flatness)
{
    PerspectiveMap map;
    const bool mapped = PerspectiveMap::FromRectToQuad(source, corners, map);
    std::vector<std::vector<Homogeneous>> polygons;
    if (mapped) {
        auto point = [&](std::size_t i) { return map.Map(path.points[i].x, path.points[i].y); };
        auto flat = [flatness](const Homogeneous(&q)[4]) { return ChordSuffices(q, flatness); };
        polygons = FlattenFigures<Homogeneous>(path, point, flat, maxDepth);
    }
    path.points.clear();
    path.types.clear();

    const std::vector<HalfSpace> planes = BoxPlanes(-coordinateLimit, -coordinateLimit, coordinateLimit, coordinateLimit);
    auto inside = [](const Homogeneous& h) {
        return h.w > 0 && std::abs(h.x) <= coordinateLimit * h.w && std::abs(h.y) <= coordinateLimit * h.w;
    };
    for (std::vector<Homogeneous>& polygon : polygons) {
        if (!std::all_of(polygon.begin(), polygon.end(), inside)) {
            // A positive scale leaves a point's place, and the clip, as they are; scaled to
            // unit size the points keep the clip's arithmetic well within double precision
            // however far the corners are.
            for (Homogeneous& h : polygon) {
                const double size = std::max({std::abs(h.x), std::abs(h.y), std::abs(h.w)});
                h = {h.x / size, h.y / size, h.w / size};
            }
            for (const HalfSpace& plane : planes)
                ClipPolygon(polygon, plane);
            // Inside the cone w bounds x and y, so a vanishing w is a vanishing point.
            std::erase_if(polygon, [](const Homogeneous& h) { return !(h.w > vanishingWeight); });
        }
        if (polygon.size() < 3)
            continue;
        for (const Homogeneous& h : polygon) {
            // Rounding may leave a clipped point a hair outside the limit.
            path.points.push_back({float(std::clamp(h.x / h.w, -coordinateLimit, coordinateLimit)),
                                   float(std::clamp(h.y / h.w, -coordinateLimit, coordinateLimit))});
            path.types.push_back(pathpoint::line);
        }
        path.types[path.types.size() - polygon.size()] = pathpoint::start;
        path.types.back() |= pathpoint::close;
    }
    return mapped;
}
