// The geometry's rules against the oracle's statement of them (tests/oracle): the perspective
// map's degeneracy at its threshold, and the warp exact within the limit and near the curve
// however it magnifies.
#include "PanelOracle.h"

#include "geometry/Flatten.h"
#include "geometry/Limit.h"
#include "geometry/Perspective.h"
#include "geometry/Warp.h"

#include <QTest>

#include <random>

namespace {

// Whether p lies inside the path's figures by the even-odd rule.
bool InsideEvenOdd(const Path& path, QPointF p)
{
    bool inside = false;
    for (const Figure& figure : Figures(path))
        for (std::size_t i = figure.first; i <= figure.last; ++i) {
            const Point2f a = path.points[i], b = path.points[i == figure.last ? figure.first : i + 1];
            if ((a.y > p.y()) != (b.y > p.y()) && p.x() < a.x + (p.y() - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y))
                inside = !inside;
        }
    return inside;
}

// The ellipse in `r` as four cubic Beziers from the middle of its right side, clockwise on
// the screen, each control point 4/3 (sqrt 2 - 1) of the radius along the tangent, sampled
// at `steps` points a quarter.
std::vector<QPointF> BezierEllipse(const QRectF& r, int steps)
{
    const double k = 4 * (std::sqrt(2.0) - 1) / 3, cx = r.center().x(), cy = r.center().y();
    const double rx = r.width() / 2, ry = r.height() / 2;
    const QPointF q[4][4] = {
        {{cx + rx, cy}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}},
        {{cx, cy + ry}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}},
        {{cx - rx, cy}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}},
        {{cx, cy - ry}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}},
    };
    std::vector<QPointF> points;
    for (const auto& c : q)
        for (int i = 0; i < steps; ++i) {
            const double t = double(i) / steps, u = 1 - t;
            points.push_back(c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t));
        }
    return points;
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0;
    const QPointF e = p - (a + d * t);
    return std::hypot(e.x(), e.y());
}

} // namespace

class tst_WarpRules : public QObject {
    Q_OBJECT

private slots:
    void degeneracyAtItsThreshold_data();
    void degeneracyAtItsThreshold();
    void warpIsExactWithinTheLimit_data();
    void warpIsExactWithinTheLimit();
    void warpedChordsStayNearTheCurve_data();
    void warpedChordsStayNearTheCurve();
};

void tst_WarpRules::degeneracyAtItsThreshold_data()
{
    QTest::addColumn<int>("off");
    QTest::addColumn<float>("height");
    const char* names[4] = {"upper left", "upper right", "lower left", "lower right"};
    for (int off = 0; off < 4; ++off)
        for (const float height : {0.0009f, 0.0011f})
            QTest::addRow("%s %g off the diagonal of two others", names[off], double(height)) << off << height;
}

// A map exists exactly when no three corners lie within a thousandth of a pixel of one line,
// whichever three they are.
void tst_WarpRules::degeneracyAtItsThreshold()
{
    QFETCH(int, off);
    QFETCH(float, height);
    // A square's corners, with one moved onto the diagonal through its two neighbours, all but
    // `height` from it: the least height of the triangle of the three, whose longest side is
    // that diagonal.
    std::array<Point2f, 4> corners{{{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}}};
    const float normal = (off == 0 || off == 3 ? 1 : -1) * height / std::sqrt(2.0f);
    corners[size_t(off)] = {500 + normal * (off == 0 || off == 3 ? 1 : 1), 500 + normal * (off == 0 || off == 3 ? 1 : -1)};
    PerspectiveMap map;
    const bool built = PerspectiveMap::FromRectToQuad({0, 0, 100, 100}, corners, map);
    std::array<QPointF, 4> points;
    for (int i = 0; i < 4; ++i)
        points[size_t(i)] = {corners[size_t(i)].x, corners[size_t(i)].y};
    QCOMPARE(built, oracle::Perspective::Of(QRectF(0, 0, 100, 100), points).has_value());
    QCOMPARE(built, height > 0.001f);
    // A source rectangle with no width or no height has no map onto any corners.
    QVERIFY(!PerspectiveMap::FromRectToQuad({0, 0, 0, 100}, corners, map));
    QVERIFY(!PerspectiveMap::FromRectToQuad({0, 0, 100, 0}, corners, map));
}

void tst_WarpRules::warpIsExactWithinTheLimit_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 12; ++seed)
        QTest::addRow("corners %u", seed) << seed;
}

// Corners up to ten times coordinateLimit away, of any shape: the warped ellipse, clipped to
// the limit, has the even-odd interior the ellipse's equation gives every point within it,
// but those within the warp's tolerance of the curve (and a 16th of a pixel, a 32-bit
// float's step near the limit).
void tst_WarpRules::warpIsExactWithinTheLimit()
{
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    const QRect ellipse(214, 141, 429, 283);
    std::array<Point2f, 4> corners;
    std::array<QPointF, 4> points;
    auto far = [&] { return float((int(random() % 2001) - 1000) * std::pow(10.0, (random() % 500) / 100.0 + 2)); };
    Path path;
    for (;;) {
        for (int i = 0; i < 4; ++i) {
            corners[size_t(i)] = {far(), far()};
            points[size_t(i)] = {corners[size_t(i)].x, corners[size_t(i)].y};
        }
        path = Path{};
        AddEllipse(path, ellipse.x(), ellipse.y(), ellipse.width(), ellipse.height());
        if (WarpPath(path, corners, Bounds(path), 0.25) && !path.points.empty())
            break;
    }
    const auto map = oracle::Perspective::Of(QRectF(ellipse), points);
    QVERIFY(map);
    for (const Point2f& p : path.points)
        QVERIFY(std::abs(p.x) <= coordinateLimit && std::abs(p.y) <= coordinateLimit);
    int checked = 0, inside = 0;
    for (int n = 0; n < 4000; ++n) {
        // Anywhere within the limit, and half of them near one of its sides (where the
        // clipped polygon runs along it).
        auto anywhere = [&] { return (int(random() % 2000001) - 1000000) / 1e6 * coordinateLimit; };
        QPointF p(anywhere(), anywhere());
        if (n % 2)
            (n % 4 == 1 ? p.rx() : p.ry()) = (random() % 2 ? 1 : -1) * (coordinateLimit - (1 + random() % 1000) / 10.0);
        const oracle::FillSample expected = oracle::FillAt(*map, QRectF(ellipse), p, 0.25 + 1.0 / 16);
        if (expected.uncertain)
            continue;
        ++checked;
        inside += expected.inside;
        if (InsideEvenOdd(path, p) != (expected.front && expected.inside))
            QFAIL(qPrintable(QString("(%1, %2) is %3 the warped ellipse, %4 the clipped polygon")
                                 .arg(p.x(), 0, 'f', 1)
                                 .arg(p.y(), 0, 'f', 1)
                                 .arg(expected.inside ? "inside" : "outside")
                                 .arg(expected.inside ? "outside" : "inside")));
    }
    QVERIFY(checked > 3000);
    qInfo("%d points inside of %d", inside, checked);
}

void tst_WarpRules::warpedChordsStayNearTheCurve_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("reach");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        QTest::addRow("corners within 600, %u", seed) << seed << 600;
        QTest::addRow("corners within 3000, %u", seed) << seed << 3000;
    }
}

// The warp's chords keep within its tolerance (a quarter of a pixel, and a 64th for the
// rounding to floats) of the path's curves mapped exactly, however the map magnifies: each
// chord against the piece of the mapped curve between its ends.
void tst_WarpRules::warpedChordsStayNearTheCurve()
{
    QFETCH(unsigned, seed);
    QFETCH(int, reach);
    std::mt19937 random(seed);
    const QRect ellipse(214, 141, 429, 283);
    std::array<Point2f, 4> corners;
    std::array<QPointF, 4> points;
    Path path;
    do {
        for (int i = 0; i < 4; ++i) {
            corners[size_t(i)] = {float(int(random() % unsigned(2 * reach + 1)) - reach + 400),
                                  float(int(random() % unsigned(2 * reach + 1)) - reach + 300)};
            points[size_t(i)] = {corners[size_t(i)].x, corners[size_t(i)].y};
        }
        path = Path{};
        AddEllipse(path, ellipse.x(), ellipse.y(), ellipse.width(), ellipse.height());
    } while (!WarpPath(path, corners, Bounds(path), 0.25) || path.points.size() < 8);
    const auto map = oracle::Perspective::Of(QRectF(ellipse), points);
    QVERIFY(map);
    // The mapped curve, finely: a point a few thousandths of a pixel apart where it counts.
    std::vector<QPointF> curve;
    std::vector<bool> front;
    for (const QPointF& p : BezierEllipse(ellipse, 1 << 15)) {
        bool ahead = false;
        curve.push_back(map->Forward(p.x(), p.y(), &ahead));
        front.push_back(ahead);
    }
    // Each vertex as the curve's nearest point: looked for a little way on from the vertex
    // before, where it mostly lies, or else all along.
    auto nearest = [&](QPointF p, std::size_t from, std::size_t count) {
        std::pair<std::size_t, double> best{0, 1e300};
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = (from + n) % curve.size();
            const double dx = curve[i].x() - p.x(), dy = curve[i].y() - p.y(), d2 = dx * dx + dy * dy;
            if (front[i] && d2 < best.second)
                best = {i, d2};
        }
        best.second = std::sqrt(best.second);
        return best;
    };
    std::vector<std::pair<std::size_t, double>> at;
    for (const Point2f& p : path.points) {
        const std::size_t from = at.empty() ? 0 : at.back().first + curve.size() - curve.size() / 64;
        auto found = nearest({p.x, p.y}, from, at.empty() ? curve.size() : curve.size() / 32);
        if (found.second > 0.05)
            found = nearest({p.x, p.y}, 0, curve.size());
        at.push_back(found);
    }
    auto onLimit = [](Point2f p) { return std::max(std::abs(p.x), std::abs(p.y)) >= coordinateLimit - 1; };
    const double tolerance = 0.25 + 1.0 / 64;
    double farthest = 0;
    int chords = 0;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        const std::size_t j = (i + 1) % path.points.size();
        const Point2f a = path.points[i], b = path.points[j];
        // Vertices the clip made lie off the curve, on the limit or about the horizon.
        if (onLimit(a) || onLimit(b) || at[i].second > 0.05 || at[j].second > 0.05)
            continue;
        ++chords;
        for (std::size_t k = at[i].first; k != at[j].first; k = (k + 1) % curve.size()) {
            const double d = DistanceToSegment(curve[k], {a.x, a.y}, {b.x, b.y});
            farthest = std::max(farthest, d);
            if (d > tolerance)
                QFAIL(qPrintable(QString("the curve at (%1, %2) is %3 from the chord from (%4, %5) to (%6, %7)")
                                     .arg(curve[k].x())
                                     .arg(curve[k].y())
                                     .arg(d)
                                     .arg(a.x)
                                     .arg(a.y)
                                     .arg(b.x)
                                     .arg(b.y)));
        }
    }
    QVERIFY(chords >= 8);
    qInfo("%d chords, the curve at most %.3f from them", chords, farthest);
}

QTEST_APPLESS_MAIN(tst_WarpRules)
#include "tst_warprules.moc"
