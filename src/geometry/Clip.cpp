#include "geometry/Clip.h"

#include "geometry/Limit.h"

#include <cmath>

namespace {

double Side(const Homogeneous& p, const HalfSpace& h)
{
    return h.a * p.x + h.b * p.y + h.c * p.w + h.d;
}

Homogeneous Between(const Homogeneous& p, double sp, const Homogeneous& q, double sq)
{
    const double t = sp / (sp - sq);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.w + t * (q.w - p.w)};
}

} // namespace

void ClipPolygon(std::vector<Homogeneous>& polygon, const HalfSpace& plane)
{
    if (polygon.empty())
        return;
    std::vector<Homogeneous> kept;
    kept.reserve(polygon.size() + 4);
    Homogeneous previous = polygon.back();
    double previousSide = Side(previous, plane);
    for (const Homogeneous& current : polygon) {
        const double currentSide = Side(current, plane);
        if ((previousSide >= 0) != (currentSide >= 0))
            kept.push_back(Between(previous, previousSide, current, currentSide));
        if (currentSide >= 0)
            kept.push_back(current);
        previous = current;
        previousSide = currentSide;
    }
    polygon.swap(kept);
}

std::vector<HalfSpace> BoxPlanes(double left, double top, double right, double bottom)
{
    return {{1, 0, -left}, {-1, 0, right}, {0, 1, -top}, {0, -1, bottom}};
}

namespace {

// Whether any part of the segment from a to b lies within the square: Liang and Barsky's
// test, the part of a + t (b - a), 0 <= t <= 1, on the inner side of each of its edges.
bool Crosses(Point2 a, Point2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double towards[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a.x + coordinateLimit, coordinateLimit - a.x, a.y + coordinateLimit, coordinateLimit - a.y};
    double enter = 0, leave = 1;
    for (int edge = 0; edge < 4; ++edge) {
        if (towards[edge] == 0) {
            if (room[edge] < 0)
                return false;
            continue;
        }
        const double t = room[edge] / towards[edge];
        if (towards[edge] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    return enter <= leave;
}

// Where the line through `base` along (dx, dy) meets the edge of the square that `beyond`,
// one of its points outside, lies past: from a base far beyond, the place would round away,
// so the caller gives the end within where there is one. Beyond a corner, the edge where the
// line meets the square itself.
Point2 OnEdgeBefore(Point2 beyond, Point2 base, double dx, double dy)
{
    const double L = coordinateLimit;
    Point2 met{HeldToLimit(beyond.x), HeldToLimit(beyond.y)};
    if (std::abs(beyond.x) > L && dx != 0) {
        const double x = beyond.x < 0 ? -L : L;
        met = {x, base.y + (x - base.x) * (dy / dx)};
        if (std::abs(met.y) <= L)
            return met;
    }
    if (std::abs(beyond.y) > L && dy != 0) {
        const double y = beyond.y < 0 ? -L : L;
        met = {base.x + (y - base.y) * (dx / dy), y};
    }
    return {HeldToLimit(met.x), HeldToLimit(met.y)};
}

} // namespace

bool ClipSegment(Point2& a, Point2& b)
{
    const bool fromWithin = WithinLimit({a.x, a.y}), toWithin = WithinLimit({b.x, b.y});
    if (fromWithin && toWithin)
        return true;
    if (!Crosses(a, b))
        return false;
    const Point2 from = a, to = b;
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (!toWithin)
        b = OnEdgeBefore(to, fromWithin ? from : to, dx, dy);
    if (!fromWithin)
        a = OnEdgeBefore(from, toWithin ? to : from, dx, dy);
    return true;
}
