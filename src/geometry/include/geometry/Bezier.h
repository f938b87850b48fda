// Flattening the cubic Bezier curves of a path's figures: each is halved (de Casteljau at
// t = 1/2) until a chord may stand for each piece, in whatever coordinates the points are
// (plane or homogeneous), by whatever test the caller sets.
#pragma once

#include "geometry/Path.h"
#include "geometry/Perspective.h"
#include "geometry/Polygon.h"

#include <algorithm>
#include <vector>

inline Point2 Mid(Point2 a, Point2 b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

inline Homogeneous Mid(const Homogeneous& a, const Homogeneous& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.w + b.w) / 2};
}

// The squared distance from p to the segment from a to b.
inline double SquaredDistanceToSegment(Point2 p, Point2 a, Point2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Whether the chord of the cubic q may stand for it within `flatness`: the curve lies in the
// hull of its control points, so their distance from the chord bounds the curve's.
inline bool IsFlat(const Point2 (&q)[4], double flatness)
{
    const double tolerance2 = flatness * flatness;
    return SquaredDistanceToSegment(q[1], q[0], q[3]) <= tolerance2 && SquaredDistanceToSegment(q[2], q[0], q[3]) <= tolerance2;
}

// Appends the ends of the chords that stand for the cubic q, its start left out: a piece is
// halved until `flat(piece)` holds, or `depth` halvings are spent.
template <class P, class Flat>
void FlattenCubic(const P (&q)[4], int depth, const Flat& flat, std::vector<P>& out)
{
    if (depth == 0 || flat(q)) {
        out.push_back(q[3]);
        return;
    }
    const P ab = Mid(q[0], q[1]), bc = Mid(q[1], q[2]), cd = Mid(q[2], q[3]);
    const P abc = Mid(ab, bc), bcd = Mid(bc, cd), middle = Mid(abc, bcd);
    FlattenCubic({q[0], ab, abc, middle}, depth - 1, flat, out);
    FlattenCubic({middle, bcd, cd, q[3]}, depth - 1, flat, out);
}

// Each figure of `path` as a closed polygon: its points as `point(i)` gives path point i,
// each cubic flattened by FlattenCubic.
template <class P, class PointOf, class Flat>
std::vector<std::vector<P>> FlattenFigures(const Path& path, const PointOf& point, const Flat& flat, int depth)
{
    std::vector<std::vector<P>> polygons;
    for (const Figure& figure : Figures(path)) {
        std::vector<P> polygon{point(figure.first)};
        for (std::size_t i = figure.first + 1; i <= figure.last; ++i) {
            const bool cubic = (path.types[i] & pathpoint::kindMask) == pathpoint::cubic;
            if (cubic && i + 2 <= figure.last) {
                FlattenCubic<P>({polygon.back(), point(i), point(i + 1), point(i + 2)}, depth, flat, polygon);
                i += 2;
            } else {
                polygon.push_back(point(i));
            }
        }
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}
