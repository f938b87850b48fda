// The lower layers' rules against the oracle's statement of them (tests/oracle), through
// their public faces: "over" for every source alpha on every ground, lines of every slope
// and thickness at every common ratio, the perspective map's degeneracy at its threshold,
// and the damage of a changed device map.
#include "PanelOracle.h"

#include "drawing/Brush.h"
#include "drawing/DeviceContext.h"
#include "drawing/GdiplusBase.h"
#include "drawing/Graphics.h"
#include "drawing/GraphicsPath.h"
#include "drawing/Image.h"
#include "drawing/Pen.h"
#include "drawing/RetainedRecording.h"
#include "geometry/Flatten.h"
#include "geometry/Limit.h"
#include "geometry/Perspective.h"
#include "geometry/Warp.h"
#include "raster/Context.h"
#include "raster/Queue.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <random>

namespace {

// A ground whose every column differs: opaque, or premultiplied with its alpha rising
// across.
QImage Ground(QImage::Format format)
{
    QImage ground(256, 256, format);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ground.setPixel(x, y,
                            format == QImage::Format_RGB32 ? qRgb(x, 255 - x, x ^ 0x5A)
                                                           : qRgba(x * 3 / 4, x / 2, (x * 7 / 8) ^ (y & 1), x));
    return ground;
}

// Row y's texels have alpha y, their channels anything up to it.
QImage Source()
{
    QImage source(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            source.setPixel(x, y, qRgba(y * ((x * 7) & 255) / 255, y * (255 - x) / 255, y * (x & 0xF0) / 255, y));
    return source;
}

// A face, a square tiled with a texture and its outline, the square's corner at `corner`.
void DrawScene(DeviceContext& dc, QPoint corner, const QImage& texture)
{
    dc.FillSolidRect(0, 0, 200, 100, 0xFFFFFF);
    RasterQueue& queue = *dc.Queue();
    const Polygon square{{20, 20}, {double(corner.x()), 20}, {double(corner.x()), double(corner.y())}, {20, double(corner.y())}};
    queue.FillShape({square}, FillRule::EvenOdd, texture);
    queue.StrokeLine(20, 20, corner.x(), corner.y(), queue.Map().Thickness(1), 0xFF000000);
}

QImage StoreImage(double ratio)
{
    QImage image(qCeil(200 * ratio), qCeil(100 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    return image;
}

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

QRgb Pixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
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

class tst_Rules : public QObject {
    Q_OBJECT

private slots:
    void overOnAnyGround_data();
    void overOnAnyGround();
    void linesFollowTheirRule_data();
    void linesFollowTheirRule();
    void bordersFollowTheirRule_data();
    void bordersFollowTheirRule();
    void degeneracyAtItsThreshold_data();
    void degeneracyAtItsThreshold();
    void warpIsExactWithinTheLimit_data();
    void warpIsExactWithinTheLimit();
    void warpedChordsStayNearTheCurve_data();
    void warpedChordsStayNearTheCurve();
    void figuresOfThreePointsEncloseTheirTriangle_data();
    void figuresOfThreePointsEncloseTheirTriangle();
    void everyStartBeginsAFigure();
    void changedMapDamagesEverything_data();
    void changedMapDamagesEverything();
    void startupRefusesWhatItCannotServe_data();
    void startupRefusesWhatItCannotServe();
    void fillModeDecidesOverlaps_data();
    void fillModeDecidesOverlaps();
    void penWidths_data();
    void penWidths();
    void unpresentedRecordingIsUpdated_data();
    void unpresentedRecordingIsUpdated();
};

void tst_Rules::overOnAnyGround_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("vectors");
    for (const bool vectors : {true, false}) {
        QTest::addRow("opaque ground%s", vectors ? "" : ", plain C++") << QImage::Format_RGB32 << vectors;
        QTest::addRow("premultiplied ground%s", vectors ? "" : ", plain C++") << QImage::Format_ARGB32_Premultiplied << vectors;
    }
}

// Every (source alpha, destination) pair, as a texture fill and as a translucent line: what
// QPainter draws there, which is the oracle's rounding of dest (255 - alpha) / 255, plus the
// source.
void tst_Rules::overOnAnyGround()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, vectors);
    RasterTuning tuning;
    tuning.vectors = vectors;
    RasterContext context(tuning);
    const QImage ground = Ground(format), source = Source();
    const QRect area(0, 0, 256, 256);

    QImage painted = ground;
    QPainter(&painted).drawImage(0, 0, source);
    QImage filled = ground;
    RasterQueue fill(MakeDeviceMap(1, {}), area, context);
    fill.FillShape({{{0, 0}, {256, 0}, {256, 256}, {0, 256}}}, FillRule::EvenOdd, source);
    fill.Render(filled, QRegion(area));

    QImage stroked = ground;
    RasterQueue lines(MakeDeviceMap(1, {}), area, context);
    for (int y = 0; y < 256; ++y)
        lines.StrokeLine(0, y + 0.5, 256, y + 0.5, 1, Pixel(source, 200, y));
    lines.Render(stroked, QRegion(area));

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb expected = oracle::Over(Pixel(source, x, y), Pixel(ground, x, y));
            if (Pixel(painted, x, y) != expected || Pixel(filled, x, y) != expected
                || Pixel(stroked, x, y) != oracle::Over(Pixel(source, 200, y), Pixel(ground, x, y)))
                QFAIL(qPrintable(QString("alpha %1 over %2: QPainter %3, fill %4, line %5, rounded %6")
                                     .arg(y)
                                     .arg(Pixel(ground, x, y), 8, 16)
                                     .arg(Pixel(painted, x, y), 8, 16)
                                     .arg(Pixel(filled, x, y), 8, 16)
                                     .arg(Pixel(stroked, x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
}

void tst_Rules::linesFollowTheirRule_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (const QPointF offset : {QPointF(0, 0), QPointF(7.25, 43.75)})
            QTest::addRow("%g at (%g, %g)", ratio, offset.x(), offset.y()) << ratio << offset;
}

// Lines of random ends, shallow and steep, short and long, some from far off, each pixel where
// its rule puts it.
void tst_Rules::linesFollowTheirRule()
{
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    RasterContext context;
    std::mt19937 random(unsigned(ratio * 100 + offset.x()));
    const QRect area(0, 0, 320, 240);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    for (int n = 0; n < 300; ++n) {
        auto coordinate = [&](int reach) { return int(random() % unsigned(2 * reach + 1)) - reach + 100; };
        const int reach = n % 10 == 0 ? 100000 : n % 3 == 0 ? 400 : 60;
        const QPoint a(coordinate(reach), coordinate(reach));
        // Most lines shallow or steep by a small slope, where runs are long.
        const QPoint b =
            n % 2 ? a + QPoint(coordinate(300) - 100, int(random() % 21) - 10) : QPoint(coordinate(reach), coordinate(reach));
        const int thickness = int(1 + random() % 4);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        RasterQueue queue(map, area, context);
        queue.StrokeLine(a.x(), a.y(), b.x(), b.y(), thickness, 0xFF000000);
        queue.Render(image, QRegion(area));

        QImage expected(area.size(), QImage::Format_RGB32), atTies(area.size(), QImage::Format_RGB32);
        expected.fill(0xFFFFFFFF);
        atTies.fill(0xFFFFFFFF);
        auto device = [&](QPoint p) {
            return oracle::DevicePoint{std::llround(4 * (p.x() * ratio + offset.x())),
                                       std::llround(4 * (p.y() * ratio + offset.y()))};
        };
        oracle::LinePixels(device(a), device(b), thickness, area, [&](int x, int y) { expected.setPixel(x, y, 0xFF000000); });
        oracle::LinePixels(device(a), device(b), thickness, area, [&](int x, int y) { atTies.setPixel(x, y, 0xFF000000); }, true);
        // Where they differ, only where the line's place across is a whole number, which sums
        // in doubles may round either way.
        const bool same = image == expected;
        for (int y = 0; !same && y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (image.pixel(x, y) != expected.pixel(x, y) && image.pixel(x, y) != atTies.pixel(x, y))
                    QFAIL(qPrintable(QString("the line from (%1, %2) to (%3, %4), %5 pixels thick, differs at (%6, %7)")
                                         .arg(a.x())
                                         .arg(a.y())
                                         .arg(b.x())
                                         .arg(b.y())
                                         .arg(thickness)
                                         .arg(x)
                                         .arg(y)));
    }
}

void tst_Rules::bordersFollowTheirRule_data()
{
    linesFollowTheirRule_data();
}

// Rectangles' outlines of every thickness, where half of it puts an edge's band on pixel
// centres (at 1.25 and 1.5) as well as between them.
void tst_Rules::bordersFollowTheirRule()
{
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    RasterContext context;
    std::mt19937 random(unsigned(ratio * 1000 + offset.y()));
    const QRect area(0, 0, 320, 240);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    for (int n = 0; n < 200; ++n) {
        const QPoint at(int(random() % 300) - 40, int(random() % 220) - 40);
        const QSize size(int(random() % 40), int(random() % 40));
        const int thickness = int(1 + random() % 6);
        QImage image(area.size(), QImage::Format_RGB32), expected(area.size(), QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        expected.fill(0xFFFFFFFF);
        RasterQueue queue(map, area, context);
        queue.StrokeBorder(at.x(), at.y(), size.width(), size.height(), thickness, 0xFF000000);
        queue.Render(image, QRegion(area));
        auto device = [&](QPoint p) {
            return oracle::DevicePoint{std::llround(4 * (p.x() * ratio + offset.x())),
                                       std::llround(4 * (p.y() * ratio + offset.y()))};
        };
        oracle::FramePixels(device(at), device(at + QPoint(size.width(), size.height())), thickness, area,
                            [&](int x, int y) { expected.setPixel(x, y, 0xFF000000); });
        if (image != expected)
            QFAIL(qPrintable(QString("the border %1 x %2 at (%3, %4), %5 pixels thick, differs")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(thickness)));
    }
}

void tst_Rules::degeneracyAtItsThreshold_data()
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
void tst_Rules::degeneracyAtItsThreshold()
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

void tst_Rules::warpIsExactWithinTheLimit_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 12; ++seed)
        QTest::addRow("corners %u", seed) << seed;
}

// Corners up to ten times coordinateLimit away, of any shape: the warped ellipse, clipped to
// the limit, has the even-odd interior the ellipse's equation gives every point within it,
// but those within the warp's tolerance of the curve (and a 16th of a pixel, a 32-bit
// float's step near the limit).
void tst_Rules::warpIsExactWithinTheLimit()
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

void tst_Rules::warpedChordsStayNearTheCurve_data()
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
void tst_Rules::warpedChordsStayNearTheCurve()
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

void tst_Rules::figuresOfThreePointsEncloseTheirTriangle_data()
{
    QTest::addColumn<int>("points");
    QTest::addRow("two points") << 2;
    QTest::addRow("three points") << 3;
    QTest::addRow("four points") << 4;
}

// A figure of three points encloses a triangle, which flattening and the warp keep; one of two
// encloses nothing and goes.
void tst_Rules::figuresOfThreePointsEncloseTheirTriangle()
{
    QFETCH(int, points);
    const Point2f ring[4] = {{10, 10}, {90, 10}, {90, 60}, {10, 60}};
    Path path;
    for (int i = 0; i < points; ++i) {
        path.points.push_back(ring[i]);
        path.types.push_back(i == 0 ? pathpoint::start : pathpoint::line);
    }
    path.types.back() |= pathpoint::close;
    const Polygons flat = FlattenPath(path, 0.25);
    QCOMPARE(flat.size(), points >= 3 ? 1u : 0u);
    if (points >= 3)
        QCOMPARE(flat[0].size(), size_t(points));
    // Onto the same rectangle: the map is the identity, and the figure stays as it was.
    QVERIFY(WarpPath(path, {{{0, 0}, {100, 0}, {0, 100}, {100, 100}}}, {0, 0, 100, 100}, 0.25));
    QCOMPARE(path.points.size(), points >= 3 ? size_t(points) : 0u);
}

// Two triangles, neither closed: each start begins a figure of its own, filled as if closed.
void tst_Rules::everyStartBeginsAFigure()
{
    Path path;
    for (const float x : {0.0f, 50.0f})
        for (int i = 0; i < 3; ++i) {
            path.points.push_back({x + (i == 1 ? 40.0f : 0.0f), i == 2 ? 40.0f : 0.0f});
            path.types.push_back(i == 0 ? pathpoint::start : pathpoint::line);
        }
    const Polygons polygons = FlattenPath(path, 0.25);
    QCOMPARE(polygons.size(), 2u);
    QCOMPARE(polygons[0].size(), 3u);
    QCOMPARE(polygons[1].front(), (Point2{50, 0}));
}

void tst_Rules::changedMapDamagesEverything_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRect>("area");
    const QRect area(0, 0, 200, 100);
    QTest::addRow("another ratio") << 1.25 << QPointF(0, 0) << area;
    QTest::addRow("another fraction") << 1.0 << QPointF(0.5, 0) << area;
    QTest::addRow("another origin") << 1.0 << QPointF(1, 0) << area;
    QTest::addRow("another area") << 1.0 << QPointF(0, 0) << QRect(0, 0, 200, 101);
}

// Two queues of the same calls on different maps draw different pictures: the damage between
// them is the whole area. On one map the same calls draw the same pixels wherever both areas
// reach: an area grown damages what it adds, and on one map and area nothing.
void tst_Rules::changedMapDamagesEverything()
{
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    QFETCH(QRect, area);
    RasterContext context;
    auto queue = [&](const DeviceMap& map, const QRect& on = QRect(0, 0, 200, 100)) {
        auto q = std::make_unique<RasterQueue>(map, on, context);
        q->FillRect(0, 0, 200, 100, 0xFFFFFFFF);
        q->StrokeLine(10, 10, 190, 90, 1, 0xFF000000);
        return q;
    };
    const auto last = queue(MakeDeviceMap(1, {})), same = queue(MakeDeviceMap(1, {})),
               moved = queue(MakeDeviceMap(ratio, offset), area);
    QVERIFY(same->Damage(*last).isEmpty());
    const bool sameMap = moved->Map() == last->Map();
    QCOMPARE(moved->Damage(*last), sameMap ? QRegion(area).subtracted(QRegion(last->Area())) : QRegion(area));
}

void tst_Rules::startupRefusesWhatItCannotServe_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("suppressThread");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("status");
    QTest::addRow("no token") << false << true << false << false << 1 << int(InvalidParameter);
    QTest::addRow("no input") << true << false << false << false << 1 << int(InvalidParameter);
    QTest::addRow("an output") << true << true << true << false << 1 << int(InvalidParameter);
    QTest::addRow("no background thread") << true << true << false << true << 1 << int(InvalidParameter);
    QTest::addRow("version 2") << true << true << false << false << 2 << int(UnsupportedGdiplusVersion);
    QTest::addRow("version 1") << true << true << false << false << 1 << int(Ok);
}

// A start-up it cannot serve is refused, and leaves the layer unstarted: objects made then
// are unusable.
void tst_Rules::startupRefusesWhatItCannotServe()
{
    QFETCH(bool, token);
    QFETCH(bool, input);
    QFETCH(bool, output);
    QFETCH(bool, suppressThread);
    QFETCH(int, version);
    QFETCH(int, status);
    GdiplusStartupInput in;
    in.GdiplusVersion = std::uint32_t(version);
    in.SuppressBackgroundThread = suppressThread;
    ULONG_PTR t = 0;
    int out = 0;
    QCOMPARE(int(GdiplusStartup(token ? &t : nullptr, input ? &in : nullptr, output ? &out : nullptr)), status);
    {
        TGPGraphicsPath path;
        QCOMPARE(path.AddEllipse(0, 0, 10, 10), status == Ok ? Ok : GdiplusNotInitialized);
    }
    if (status == Ok) {
        QCOMPARE(GdiplusStartup(&t, &in, nullptr), WrongState);
        QCOMPARE(GdiplusShutdown(t), Ok);
    }
}

void tst_Rules::fillModeDecidesOverlaps_data()
{
    QTest::addColumn<FillMode>("mode");
    QTest::addRow("alternate") << FillModeAlternate;
    QTest::addRow("winding") << FillModeWinding;
}

// Two ellipses of one path, overlapping: by the alternate rule the overlap is a hole, by
// the winding one filled, as each part that only one covers.
void tst_Rules::fillModeDecidesOverlaps()
{
    QFETCH(FillMode, mode);
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    QTemporaryDir dir;
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(0xFFFF0000);
    QVERIFY(red.save(dir.filePath("red.png")));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    {
        const TGPImage texture(dir.filePath("red.png").toStdU16String());
        const TGPTextureBrush brush(&texture);
        TGPGraphicsPath path(mode);
        path.AddEllipse(10, 10, 60, 40);
        path.AddEllipse(40, 10, 60, 40);
        DeviceContext dc(image);
        TGPGraphics graphics(&dc);
        QCOMPARE(graphics.FillPath(&brush, &path), Ok);
    }
    QCOMPARE(GdiplusShutdown(token), Ok);
    QCOMPARE(image.pixel(20, 30), 0xFFFF0000);
    QCOMPARE(image.pixel(90, 30), 0xFFFF0000);
    QCOMPARE(image.pixel(55, 30), mode == FillModeAlternate ? 0xFFFFFFFF : 0xFFFF0000);
}

void tst_Rules::penWidths_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<bool>("taken");
    QTest::addRow("half a pixel") << 0.5f << true;
    QTest::addRow("two pixels") << 2.0f << true;
    QTest::addRow("none") << 0.0f << false;
    QTest::addRow("negative") << -1.0f << false;
    QTest::addRow("not a number") << std::numeric_limits<float>::quiet_NaN() << false;
    QTest::addRow("infinite") << std::numeric_limits<float>::infinity() << false;
}

// Any finite positive width is taken, by a new pen as by SetWidth; any other is refused, the
// pen keeping the width it had (a new one 1).
void tst_Rules::penWidths()
{
    QFETCH(float, width);
    QFETCH(bool, taken);
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    {
        TGPPen pen(0xFF000000, 1.0f);
        QCOMPARE(pen.SetWidth(width), taken ? Ok : InvalidParameter);
        QCOMPARE(pen.GetWidth(), taken ? width : 1.0f);
        const TGPPen made(0xFF000000, width);
        QCOMPARE(made.GetWidth(), taken ? width : 1.0f);
        QCOMPARE(made.GetLastStatus(), taken ? Ok : InvalidParameter);
    }
    QCOMPARE(GdiplusShutdown(token), Ok);
}

void tst_Rules::unpresentedRecordingIsUpdated_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("recordAgain");
    for (const double ratio : {1.0, 1.5})
        for (const bool again : {false, true})
            QTest::addRow("%g, %s", ratio, again ? "recorded again" : "updated") << ratio << again;
}

// A recording that no paint presented (its window not exposed) is taken as shown with none of
// its pixels rendered: what it changed is handed back to update, once, and a recording made
// before that update asks for those pixels too, though nothing changed since.
void tst_Rules::unpresentedRecordingIsUpdated()
{
    QFETCH(double, ratio);
    QFETCH(bool, recordAgain);
    QImage texture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            texture.setPixel(x, y, qRgb(x * 36, y * 50, (x + y) % 2 ? 255 : 0));
    QPoint corner(120, 70);
    RetainedRecording retained;
    auto draw = [&](DeviceContext& dc) { DrawScene(dc, corner, texture); };
    auto record = [&] {
        draw(retained.BeginRecord({200, 100}, ratio, {}));
        return retained.EndRecord();
    };
    auto full = [&] {
        QImage image = StoreImage(ratio);
        DeviceContext dc(image);
        draw(dc);
        return image;
    };
    auto present = [&](QImage& store, const QRegion& logical) {
        store.paintEngine()->setSystemClip(QTransform::fromScale(ratio, ratio).map(logical));
        if (DeviceContext* dc = retained.BeginPresent(store, &store))
            draw(*dc);
        const QRegion left = retained.EndPresent();
        store.paintEngine()->setSystemClip(QRegion());
        return left;
    };
    QImage store = StoreImage(ratio);
    QCOMPARE(present(store, QRect(0, 0, 200, 100)), QRegion());
    QCOMPARE(store, full());

    corner = {160, 90};
    QVERIFY(!record().isEmpty());
    QRegion toUpdate = retained.FinishRepaint();
    QVERIFY(!toUpdate.isEmpty());
    QCOMPARE(retained.FinishRepaint(), QRegion());
    if (recordAgain) {
        toUpdate = record();
        QVERIFY(!toUpdate.isEmpty());
    }
    QCOMPARE(present(store, toUpdate), QRegion());
    QCOMPARE(retained.FinishRepaint(), QRegion());
    QCOMPARE(store, full());
    QCOMPARE(record(), QRegion());
    QCOMPARE(retained.FinishRepaint(), QRegion());
}

QTEST_APPLESS_MAIN(tst_Rules)
#include "tst_rules.moc"
