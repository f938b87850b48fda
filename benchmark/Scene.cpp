#include "Scene.h"

#include <QPainter>

#include <cmath>
#include <functional>

bool Scene::Warp(QTransform& warp) const
{
    const QPolygonF quad({corners[0] * ratio, corners[1] * ratio, corners[3] * ratio, corners[2] * ratio});
    return QTransform::quadToQuad(QPolygonF(layout).mid(0, 4), quad, warp);
}

std::array<std::array<QPointF, 4>, 4> EllipseCurves(const QRectF& layout)
{
    // The control points' distance along the tangents, over the radius, that puts each
    // curve's middle on the circle.
    constexpr double kappa = 0.5522847498307936;
    const QPointF c = layout.center();
    const double rx = layout.width() / 2, ry = layout.height() / 2;
    const QPointF right(rx, 0), down(0, ry);
    std::array<std::array<QPointF, 4>, 4> curves;
    QPointF from = right, along = down; // where a quarter starts, and the way it sets out
    for (auto& curve : curves) {
        // A quarter turn on, clockwise on the screen: (x, y) to (-y / ry * rx, x / rx * ry);
        // there the curve comes in along the way `from` points.
        const QPointF to(-from.y() / ry * rx, from.x() / rx * ry);
        curve = {c + from, c + from + along * kappa, c + to + from * kappa, c + to};
        along = -from;
        from = to;
    }
    return curves;
}

QPolygonF WarpedEllipse(const Scene& scene, double flatness)
{
    QTransform warp;
    if (!scene.Warp(warp))
        return {};
    // Halves each curve until the point halfway along a piece is within `flatness` of its
    // chord's middle.
    QPolygonF polygon;
    for (const auto& b : EllipseCurves(scene.layout)) {
        auto at = [&](double t) {
            const double u = 1 - t;
            return warp.map(b[0] * (u * u * u) + b[1] * (3 * u * u * t) + b[2] * (3 * u * t * t) + b[3] * (t * t * t));
        };
        std::function<void(double, double, QPointF, QPointF, int)> piece = [&](double t0, double t1, QPointF p0, QPointF p1,
                                                                               int depth) {
            const double tm = (t0 + t1) / 2;
            const QPointF m = at(tm), off = m - (p0 + p1) / 2;
            if (depth < 20 && std::hypot(off.x(), off.y()) > flatness) {
                piece(t0, tm, p0, m, depth + 1);
                piece(tm, t1, m, p1, depth + 1);
            } else {
                polygon << p1;
            }
        };
        if (polygon.isEmpty())
            polygon << at(0);
        piece(0, 1, at(0), at(1), 0);
    }
    polygon.removeLast(); // the start again
    return polygon;
}

double Area(const QPolygonF& polygon)
{
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % polygon.size()];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(twice) / 2;
}

QImage EdgeMask(const Scene& scene, int reach)
{
    QImage mask(scene.Device(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    QPen pen(Qt::white, 2 * reach + 1);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(WarpedEllipse(scene, 0.25));
    const double r = scene.ratio;
    for (const auto& [i, j] : outline)
        p.drawLine(scene.corners[i] * r, scene.corners[j] * r);
    for (const QPointF& c : scene.corners)
        p.drawRect(QRectF(c * r - QPointF(3 * r, 3 * r), QSizeF(6 * r, 6 * r)));
    p.drawRect(QRectF(QPointF(0, 0), QSizeF(scene.Device())));
    return mask;
}

Differences Compare(const QImage& a, const QImage& b, const QImage& edges)
{
    Differences d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        const uchar* edge = edges.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            if ((pa[x] ^ pb[x]) & 0xFFFFFF) {
                ++d.total;
                d.offEdge += edge[x] == 0;
            }
    }
    return d;
}
