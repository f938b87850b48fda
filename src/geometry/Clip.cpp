#include "geometry/Clip.h"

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
