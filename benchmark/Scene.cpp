#include "Scene.h"

#include <QPainter>

#include <cmath>
#include <functional>

bool Scene::Warp(QTransform& warp) const
{
    const QPolygonF quad({corners[0] * ratio, corners[1] * ratio, corners[3] * ratio, corners[2] * ratio});
    return QTransform::quadToQuad(QPolygonF(layout).mid(0, 4), quad, warp);
}

QPolygonF WarpedEllipse(const Scene& scene, double flatness)
{
    QTransform warp;
    if (!scene.Warp(warp))
        return {};
    const QPointF centre = scene.layout.center();
    const double rx = scene.layout.width() / 2, ry = scene.layout.height() / 2;
    auto at = [&](double t) { return warp.map(centre + QPointF(rx * std::cos(t), ry * std::sin(t))); };
    // Halves each arc until the point halfway along it is within `flatness` of its chord's
    // middle; quarters first, so that no arc starts out straddling a turn.
    QPolygonF polygon;
    std::function<void(double, double, QPointF, QPointF, int)> arc = [&](double t0, double t1, QPointF a, QPointF b,
                                                                          int depth) {
        const double tm = (t0 + t1) / 2;
        const QPointF m = at(tm);
        const QPointF off = m - (a + b) / 2;
        if (depth < 20 && std::hypot(off.x(), off.y()) > flatness) {
            arc(t0, tm, a, m, depth + 1);
            arc(tm, t1, m, b, depth + 1);
        } else {
            polygon << b;
        }
    };
    polygon << at(0);
    for (int q = 0; q < 4; ++q)
        arc(q * M_PI / 2, (q + 1) * M_PI / 2, at(q * M_PI / 2), at((q + 1) * M_PI / 2), 0);
    polygon.removeLast();  // the start again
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
