/*
 * Builds the projective map from a rectangle onto four corners and applies it to points.
 * FromRectToQuad refuses unusable input, then rescales Qt's matrix so that the sign of w is
 * meaningful. Map leaves the division by w to its caller, which can first clip what lies at or
 * behind the horizon.
 */
#include "geometry/Perspective.h"

#include "geometry/Limit.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Whether the triangle abc is thinner than a thousandth of a pixel: no fill would show it,
// and the map onto such corners is too ill-conditioned to evaluate.
bool Collinear(const Point2f& a, const Point2f& b, const Point2f& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y;
    // Twice the area is the longest side times the height on it, so the test bounds that height:
    // (0,0), (10,0), (5,0.0005) gives 0.005 against 0.01, collinear. Coincident points give 0
    // against 0, also collinear.
    const double twiceArea = std::abs(ux * vy - uy * vx);
    const double longestSide = std::max({std::hypot(ux, uy), std::hypot(vx, vy), std::hypot(vx - ux, vy - uy)});
    return twiceArea <= 1e-3 * longestSide;
}

} // namespace

bool PerspectiveMap::FromRectToQuad(const Rect2f& source, const std::array<Point2f, 4>& corners, PerspectiveMap& map)
{
    const auto& [ul, ur, ll, lr] = corners;
    if (!Finite({source.x, source.y, source.width, source.height, ul.x, ul.y, ur.x, ur.y, ll.x, ll.y, lr.x, lr.y})
        || !(source.width > 0) || !(source.height > 0))
        return false;
    if (Collinear(ul, ur, lr) || Collinear(ur, lr, ll) || Collinear(lr, ll, ul) || Collinear(ll, ul, ur))
        return false;

    // quadToQuad wants both quadrilaterals in the same cyclic order.
    const double left = source.x, top = source.y;
    const double right = left + double(source.width), bottom = top + double(source.height);
    const QPolygonF from({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    const QPolygonF to({{ul.x, ul.y}, {ur.x, ur.y}, {lr.x, lr.y}, {ll.x, ll.y}});
    QTransform t;
    if (!QTransform::quadToQuad(from, to, t))
        return false;

    PerspectiveMap result;
    const double rows[3][3] = {{t.m11(), t.m12(), t.m13()}, {t.m21(), t.m22(), t.m23()}, {t.m31(), t.m32(), t.m33()}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &result.m[0][0]);

    // The weight is linear in x and y, so its largest magnitude over the rectangle is at a corner.
    double largest = 0;
    for (const QPointF& c : from)
        largest = std::max(largest, std::abs(result.Map(c.x(), c.y()).w));
    const double centreWeight = result.Map((left + right) / 2, (top + bottom) / 2).w;
    if (!(largest > 0) || !std::isfinite(largest))
        return false;
    // One factor on all nine entries moves no projected point. Corner weights from -4 to -2, with
    // -3 at the centre, become 1 to 0.5, with 0.75 there.
    const double scale = (centreWeight < 0 ? -1 : 1) / largest;
    for (auto& row : result.m)
        for (double& v : row)
            v *= scale;
    // Written only on success; a refusal leaves the caller's map untouched.
    map = result;
    return true;
}

Homogeneous PerspectiveMap::Map(double x, double y) const
{
    return {x * m[0][0] + y * m[1][0] + m[2][0], x * m[0][1] + y * m[1][1] + m[2][1], x * m[0][2] + y * m[1][2] + m[2][2]};
}
