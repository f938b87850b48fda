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
    // of the square's four edges.
    const double dx = b.x - a.x, dy = b.y - a.y;
    double enter = 0, leave = 1;
    const double towards[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a.x + coordinateLimit, coordinateLimit - a.x, a.y + coordinateLimit, coordinateLimit - a.y};
    for (int i = 0; i < 4; ++i) {
        if (towards[i] == 0) {
            if (room[i] < 0)
                return false;
            continue;
        }
        const double t = room[i] / towards[i];
        if (towards[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    const Point2 from = a;
    auto at = [&](double t) { return Point2{HeldToLimit(from.x + t * dx), HeldToLimit(from.y + t * dy)}; };
    if (leave < 1)
        b = at(leave);
    if (enter > 0)
        a = at(enter);
    return true;
}
