#include "Clip.h"

#include <algorithm>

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

bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom)
{
    // Liang-Barsky: the part of the parameter range [0, 1] inside all four sides.
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    const double sx = x1, sy = y1;
    x1 = sx + enter * dx;
    y1 = sy + enter * dy;
    x2 = sx + leave * dx;
    y2 = sy + leave * dy;
    return true;
}
