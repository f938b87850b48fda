// The raster's rules against the oracle's statement of them (tests/oracle), through its
// public face: "over" for every source alpha on every ground, lines and borders of every
// slope and thickness at every common ratio, and the damage of a changed device map.
#include "PanelOracle.h"

#include "raster/Context.h"
#include "raster/Queue.h"
#include "reference/DifferingPixels.h"

#include <QPainter>
#include <QTest>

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

QRgb Pixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

class tst_PixelRules : public QObject {
    Q_OBJECT

private slots:
    void overOnAnyGround_data();
    void overOnAnyGround();
    void linesFollowTheirRule_data();
    void linesFollowTheirRule();
    void bordersFollowTheirRule_data();
    void bordersFollowTheirRule();
    void changedMapDamagesEverything_data();
    void changedMapDamagesEverything();
};

void tst_PixelRules::overOnAnyGround_data()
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
void tst_PixelRules::overOnAnyGround()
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

void tst_PixelRules::linesFollowTheirRule_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (const QPointF offset : {QPointF(0, 0), QPointF(7.25, 43.75)})
            QTest::addRow("%g at (%g, %g)", ratio, offset.x(), offset.y()) << ratio << offset;
}

// Lines of random ends, shallow and steep, short and long, some from far off, each pixel where
// its rule puts it.
void tst_PixelRules::linesFollowTheirRule()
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
        if (image == expected)
            continue;
        const QRegion wrong = DifferingPixels(image, expected).intersected(DifferingPixels(image, atTies));
        if (!wrong.isEmpty())
            QFAIL(qPrintable(QString("the line from (%1, %2) to (%3, %4), %5 pixels thick, differs at %6")
                                 .arg(a.x())
                                 .arg(a.y())
                                 .arg(b.x())
                                 .arg(b.y())
                                 .arg(thickness)
                                 .arg(QDebug::toString(wrong))));
    }
}

void tst_PixelRules::bordersFollowTheirRule_data()
{
    linesFollowTheirRule_data();
}

// Rectangles' outlines of every thickness, where half of it puts an edge's band on pixel
// centres (at 1.25 and 1.5) as well as between them.
void tst_PixelRules::bordersFollowTheirRule()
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
        oracle::BorderPixels(device(at), device(at + QPoint(size.width(), size.height())), thickness, area,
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

void tst_PixelRules::changedMapDamagesEverything_data()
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
void tst_PixelRules::changedMapDamagesEverything()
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

QTEST_APPLESS_MAIN(tst_PixelRules)
#include "tst_pixelrules.moc"
