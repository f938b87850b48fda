// The lower layers' rules through their public faces: the figures that flattening and the
// warp keep, a start-up it cannot serve refused, the fill mode of overlapping figures, the
// pens' widths, and a recording no paint presented.
#include "drawing/Brush.h"
#include "drawing/DeviceContext.h"
#include "drawing/GdiplusBase.h"
#include "drawing/Graphics.h"
#include "drawing/GraphicsPath.h"
#include "drawing/Image.h"
#include "drawing/Pen.h"
#include "drawing/RetainedRecording.h"
#include "geometry/Flatten.h"
#include "geometry/Warp.h"
#include "raster/Queue.h"

#include <QPaintEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

namespace {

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

} // namespace

class tst_Rules : public QObject {
    Q_OBJECT

private slots:
    void figuresOfThreePointsEncloseTheirTriangle_data();
    void figuresOfThreePointsEncloseTheirTriangle();
    void everyStartBeginsAFigure();
    void startupRefusesWhatItCannotServe_data();
    void startupRefusesWhatItCannotServe();
    void fillModeDecidesOverlaps_data();
    void fillModeDecidesOverlaps();
    void penWidths_data();
    void penWidths();
    void unpresentedRecordingIsUpdated_data();
    void unpresentedRecordingIsUpdated();
};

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
