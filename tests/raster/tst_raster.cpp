// The raster's damage: where two queues' pictures may differ, held by the rectangles it
// hands back, against the pictures themselves rendered, for random pictures and for one
// fill moved; and the rectangles of exact damage.
#include "Damage_p.h"
#include "RasterCases.h"
#include "raster/Context.h"
#include "raster/Queue.h"
#include "reference/DifferingPixels.h"
#include "reference/TestImages.h"

#include <QTest>

#include <random>

class tst_Raster : public QObject {
    Q_OBJECT
private slots:
    void damageHoldsEveryChange_data();
    void damageHoldsEveryChange();
    void damageOfOneFillMovedIsItsEdge();
    void differingPixelsAreThoseThatDiffer_data();
    void differingPixelsAreThoseThatDiffer();
    void damageIsWhatDiffers_data();
    void damageIsWhatDiffers();
    void exactDamageIsTheRegionOfItsPixels();
};

namespace {

// A random picture as a paint of the panel queues one: a face `size` logical pixels large,
// maybe a shape tiled with one of two textures, from `shapes`, then lines and borders from
// `strokes`, any far outside, opaque or translucent, and a small fill of one of two colours.
void QueueRandom(RasterQueue& queue, QSize size, std::mt19937& shapes, std::mt19937& strokes, const QImage (&textures)[2])
{
    auto coordinate = [](std::mt19937& random) {
        return random() % 10 ? int(random() % 260) - 30 : int(random() % 2000001) - 1000000;
    };
    auto color = [](std::mt19937& random) { return random() % 4 ? 0xFF000000 : 0x80603000; };
    queue.FillRect(0, 0, size.width(), size.height(), 0xFFFFFFFF);
    if (shapes() % 4) {
        const double cx = coordinate(shapes), cy = coordinate(shapes);
        const Polygons ellipse = Ellipse(cx, cy, 5 + shapes() % 90, 5 + shapes() % 60, shapes() % 7);
        queue.FillShape(ellipse, FillRule::EvenOdd, textures[shapes() % 8 == 0]);
    }
    for (int i = int(strokes() % 5); i > 0; --i)
        queue.StrokeLine(coordinate(strokes), coordinate(strokes), coordinate(strokes), coordinate(strokes),
                         int(1 + strokes() % 3), color(strokes));
    for (int i = int(strokes() % 5); i > 0; --i)
        queue.StrokeBorder(coordinate(strokes), coordinate(strokes), strokes() % 12, strokes() % 12, int(1 + strokes() % 3),
                           color(strokes));
    if (strokes() % 3 == 0) {
        const int x = coordinate(strokes), y = coordinate(strokes);
        queue.FillRect(x, y, x + int(strokes() % 9), y + int(strokes() % 9), strokes() % 2 ? 0xFF2040C0 : 0xFF000000);
    }
}

// The rectangle cost of a row, by name: the machine's, none (the damage's own pixels), or
// more than any picture's pixels (one rectangle, or one a run of rows).
struct RectCost {
    const char* name;
    int pixels;
};
const RectCost rectCosts[] = {{"", RasterTuning().damageRectPixels}, {", tight", 0}, {", one rectangle", 1 << 30}};

} // namespace

void tst_Raster::damageHoldsEveryChange_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("rectPixels");
    for (const RectCost& cost : rectCosts) {
        QTest::addRow("1%s", cost.name) << 1.0 << QPointF(0, 0) << cost.pixels;
        QTest::addRow("1.25%s", cost.name) << 1.25 << QPointF(6.25, 43.75) << cost.pixels;
        QTest::addRow("2%s", cost.name) << 2.0 << QPointF(10, 70) << cost.pixels;
    }
    QTest::newRow("1, offset") << 1.0 << QPointF(5, 35) << RasterTuning().damageRectPixels;
    QTest::newRow("1.75") << 1.75 << QPointF(8.75, 61.25) << RasterTuning().damageRectPixels;
    QTest::newRow("3") << 3.0 << QPointF(15, 105) << RasterTuning().damageRectPixels;
}

// Of two random pictures, the second made over the first on its damage alone is the second:
// pairs the same, or apart in their shapes, their strokes or both, and in half of them on
// an area grown or shrunk, as a resize makes them.
void tst_Raster::damageHoldsEveryChange()
{
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    QFETCH(int, rectPixels);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    const QImage textures[2] = {Checker(7, 5), Translucent(9, 4)};
    RasterTuning tuning;
    tuning.damageRectPixels = rectPixels;
    RasterContext context(tuning);
    std::mt19937 random(unsigned(ratio * 1000));
    const QSize size(map.Area({260, 200}).right() + 1, map.Area({260, 200}).bottom() + 1);
    for (int pair = 0; pair < 400; ++pair) {
        const unsigned shapes = unsigned(random()), strokes = unsigned(random());
        std::mt19937 shapes1(shapes), strokes1(strokes);
        std::mt19937 shapes2(pair % 2 ? unsigned(random()) : shapes), strokes2(pair % 4 > 1 ? unsigned(random()) : strokes);
        const QSize first(200, 150);
        const QSize second = pair % 8 < 4 ? first : QSize(150 + int(random() % 100), 100 + int(random() % 100));
        // The second picture again, in a queue that works out no damage, for the full paint.
        std::mt19937 shapes3 = shapes2, strokes3 = strokes2;
        RasterQueue before(map, map.Area(first), context), after(map, map.Area(second), context);
        RasterQueue again(map, map.Area(second), context);
        QueueRandom(before, first, shapes1, strokes1, textures);
        QueueRandom(after, second, shapes2, strokes2, textures);
        QueueRandom(again, second, shapes3, strokes3, textures);
        QImage partial(size, QImage::Format_RGB32), full(size, QImage::Format_RGB32);
        partial.fill(Qt::gray);
        full.fill(Qt::gray);
        before.Render(partial, before.Area());
        const QRegion damage = after.Damage(before);
        after.Render(partial, damage);
        again.Render(full, after.Area());
        if (partial.copy(after.Area()) != full.copy(after.Area()))
            QFAIL(qPrintable(QString("pair %1: the damage %2 leaves pixels out").arg(pair).arg(QDebug::toString(damage))));
        if (pair % 8 == 0)
            QCOMPARE(damage, QRegion());
    }
}

// A shape moved a pixel to the right damages the two columns its left and right edges pass
// on each row, no more than two bands' rectangles a band, within its rows.
void tst_Raster::damageOfOneFillMovedIsItsEdge()
{
    const DeviceMap map;
    const QRect area(0, 0, 640, 480);
    const QImage texture = Checker(7, 5);
    RasterContext context;
    RasterQueue before(map, area, context), after(map, area, context);
    before.FillRect(0, 0, 640, 480, 0xFFFFFFFF);
    after.FillRect(0, 0, 640, 480, 0xFFFFFFFF);
    before.FillShape(Ellipse(300, 200, 250, 150, 0), FillRule::EvenOdd, texture);
    after.FillShape(Ellipse(301, 200, 250, 150, 0), FillRule::EvenOdd, texture);
    const QRegion damage = after.Damage(before);
    QVERIFY(QRect(45, 45, 512, 311).contains(damage.boundingRect()));
    // A band of rows near the middle: a piece at each side, far narrower than the shape.
    int middle = 0;
    for (const QRect& r : damage)
        if (r.contains(QPoint(r.left(), 200))) {
            ++middle;
            QVERIFY2(r.width() < 40, qPrintable(QDebug::toString(r)));
        }
    QCOMPARE(middle, 2);
    QCOMPARE(after.Damage(after), QRegion());
}

using Rects = QList<QRect>;

void tst_Raster::differingPixelsAreThoseThatDiffer_data()
{
    QTest::addColumn<QSize>("other");   // the second picture's size; the first is 20 x 10
    QTest::addColumn<Rects>("changed"); // where the second picture is painted a colour it lacks
    QTest::addColumn<int>("bands");     // the rectangles of the region that those pixels make
    QTest::newRow("none") << QSize(20, 10) << Rects{} << 0;
    QTest::newRow("one pixel") << QSize(20, 10) << Rects{{3, 4, 1, 1}} << 1;
    QTest::newRow("the first and the last") << QSize(20, 10) << Rects{{0, 0, 1, 1}, {19, 9, 1, 1}} << 2;
    QTest::newRow("two runs on a row") << QSize(20, 10) << Rects{{2, 5, 3, 1}, {9, 5, 4, 1}} << 2;
    QTest::newRow("runs touching across rows") << QSize(20, 10) << Rects{{2, 2, 5, 1}, {7, 3, 2, 1}} << 2;
    // Rows alike in their columns, one band; a row unlike them between, bands of their own.
    QTest::newRow("a block") << QSize(20, 10) << Rects{{4, 2, 6, 5}} << 1;
    QTest::newRow("two blocks side by side") << QSize(20, 10) << Rects{{1, 1, 3, 8}, {10, 1, 3, 8}} << 2;
    QTest::newRow("a block, a wider row, a block") << QSize(20, 10) << Rects{{4, 1, 6, 3}, {2, 4, 10, 1}, {4, 5, 6, 3}} << 3;
    QTest::newRow("every pixel") << QSize(20, 10) << Rects{{0, 0, 20, 10}} << 1;
    // What lies in one picture alone differs too.
    QTest::newRow("a wider picture") << QSize(23, 10) << Rects{} << 1;
    QTest::newRow("a taller picture, a pixel changed") << QSize(20, 12) << Rects{{5, 5, 1, 1}} << 2;
    QTest::newRow("no picture") << QSize(0, 0) << Rects{} << 1;
}

// Two pictures alike but where the second is painted: the pixels that differ are those
// painted, and those beyond the smaller picture, in the region Qt makes of them.
void tst_Raster::differingPixelsAreThoseThatDiffer()
{
    QFETCH(QSize, other);
    QFETCH(Rects, changed);
    QFETCH(int, bands);
    const QImage first = Checker(20, 10);
    QImage second = Checker(other.width(), other.height());
    QRegion expected = QRegion(second.rect()).xored(QRegion(first.rect()));
    for (const QRect& rect : changed) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                second.setPixel(x, y, qRgb(1, 2, 3));
        expected += rect;
    }
    const QRegion differing = DifferingPixels(first, second);
    QCOMPARE(differing, expected);
    QCOMPARE(differing.rectCount(), bands);
    QCOMPARE(DifferingPixels(second, first), differing);
}

void tst_Raster::damageIsWhatDiffers_data()
{
    QTest::addColumn<int>("rectPixels");
    for (const RectCost& cost : rectCosts)
        QTest::addRow("rectangles cost %d pixels", cost.pixels) << cost.pixels;
}

// A picture of the panel's kind, its shape changed, one of two outlines and one of two
// handles moved, none over another: without a cost for rectangles the damage is exactly the
// pixels whose colour differs, in pictures that show no texel as white or black; at any
// cost it holds them and lies within the box around them; at a cost above all their pixels
// it is that box. The unchanged outline and handle add nothing.
void tst_Raster::damageIsWhatDiffers()
{
    QFETCH(int, rectPixels);
    const DeviceMap map;
    const QRect area(0, 0, 300, 200);
    QImage texture = Checker(7, 5);
    texture.setPixel(0, 0, qRgb(1, 2, 3));
    RasterTuning tuning;
    tuning.damageRectPixels = rectPixels;
    RasterContext context(tuning);
    auto queue = [&](RasterQueue& q, double grow, QPointF moved) {
        q.FillRect(0, 0, 300, 200, 0xFFFFFFFF);
        q.FillShape(Ellipse(80, 100, 60 + grow, 40, 0.1 * grow), FillRule::EvenOdd, texture);
        q.StrokeLine(200, 20, 280, 60, 1, 0xFF000000);
        q.StrokeLine(200, 150 + moved.y(), 290 + moved.x(), 120, 2, 0xFF000000);
        q.StrokeBorder(250 + moved.x(), 90 + moved.y(), 6, 6, 2, 0xFF000000);
        q.StrokeBorder(220, 170, 6, 6, 2, 0xFF000000);
    };
    RasterQueue before(map, area, context), after(map, area, context);
    queue(before, 0, {});
    queue(after, 3, {-5, 4});
    QImage a(area.size(), QImage::Format_RGB32), b(area.size(), QImage::Format_RGB32);
    before.Render(a, area);
    after.Render(b, area);
    const QRegion differs = DifferingPixels(a, b);
    const QRegion damage = after.Damage(before);
    QVERIFY(!differs.isEmpty());
    QVERIFY2(differs.subtracted(damage).isEmpty(), qPrintable(QDebug::toString(differs.subtracted(damage))));
    QVERIFY(QRegion(differs.boundingRect()).contains(damage.boundingRect()));
    if (rectPixels == 0)
        QCOMPARE(damage.subtracted(differs), QRegion());
    if (rectPixels == 1 << 30)
        QCOMPARE(damage, QRegion(differs.boundingRect()));
    // The handle that stays, and the outline that stays, away from the shape.
    QVERIFY(!damage.intersects(QRect(219, 169, 8, 8)));
    QVERIFY(!damage.contains(QPoint(240, 40)));
}

// Without a cost for rectangles, the damage of runs of pixels is the region Qt makes of those
// pixels, rectangle for rectangle: rows alike in their columns make one band, however many
// bands lie above. The runs come from random rectangles, many of them the same width and
// stacked, so that bands alike follow bands that are not.
void tst_Raster::exactDamageIsTheRegionOfItsPixels()
{
    std::mt19937 random(5);
    for (int picture = 0; picture < 200; ++picture) {
        PixelRuns runs;
        QRegion pixels;
        const int columns[3] = {int(random() % 50), int(random() % 50), int(random() % 50)};
        for (int n = 1 + int(random() % 8), y = 0; n > 0; --n) {
            const int x = columns[random() % 3], width = 5 + int(random() % 3) * 10, height = 1 + int(random() % 6);
            const QRect rect(x, y, width, height);
            runs.Add(rect);
            pixels += rect;
            y += int(random() % 2) * height + int(random() % 3);
        }
        const QRegion damage = DamageRegion(runs.Normalized(), 0);
        if (damage != pixels || damage.rectCount() != pixels.rectCount())
            QFAIL(qPrintable(
                QString("picture %1: %2, not %3").arg(picture).arg(QDebug::toString(damage), QDebug::toString(pixels))));
    }
}

QTEST_APPLESS_MAIN(tst_Raster)
#include "tst_raster.moc"
