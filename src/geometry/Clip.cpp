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

bool ClipSegment(Point2& a, Point2& b)
{
    auto within = [](Point2 p) { return std::abs(p.x) <= coordinateLimit && std::abs(p.y) <= coordinateLimit; };
    if (within(a) && within(b))
        return true;
    // Liang and Barsky's: the part of a + t (b - a), 0 <= t <= 1, on the inner side of each
    // of the square's edges x = -L, x = L, y = -L, y = L, and the edges where it enters and
    // leaves.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double towards[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a.x + coordinateLimit, coordinateLimit - a.x, a.y + coordinateLimit, coordinateLimit - a.y};
    double enter = 0, leave = 1;
    int enterEdge = -1, leaveEdge = -1;
    for (int edge = 0; edge < 4; ++edge) {
        if (towards[edge] == 0) {
            if (room[edge] < 0)
                return false;
            continue;
        }
        const double t = room[edge] / towards[edge];
        if (towards[edge] < 0 && t > enter) {
            enter = t;
            enterEdge = edge;
        } else if (towards[edge] > 0 && t < leave) {
            leave = t;
            leaveEdge = edge;
        }
    }
    if (enter > leave)
        return false;
    // The line's point on an edge, worked out from `base`, the end within if there is one:
    // from an end far beyond, the fraction of the way would round the point away.
    auto onEdge = [&](int edge, Point2 base) {
        if (edge < 2) {
            const double x = edge == 0 ? -coordinateLimit : coordinateLimit;
            return Point2{x, HeldToLimit(base.y + (x - base.x) * (dy / dx))};
        }
        const double y = edge == 2 ? -coordinateLimit : coordinateLimit;
        return Point2{HeldToLimit(base.x + (y - base.y) * (dx / dy)), y};
    };
    const Point2 from = a, to = b;
    if (leaveEdge >= 0)
        b = onEdge(leaveEdge, within(from) ? from : to);
    if (enterEdge >= 0)
        a = onEdge(enterEdge, within(to) ? to : from);
    return true;
}
