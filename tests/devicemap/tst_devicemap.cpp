// The device map on its own: every conversion between logical and device pixels that the
// raster, the drawing layer and the panel make, at every device pixel ratio the other tests
// use, against facts: places worked out by hand at known ratios, surfaces that meet, and the
// device pixels that the raster's fills of logical rectangles write.
#include "raster/Context.h"
#include "raster/DeviceMap.h"
#include "raster/Queue.h"

#include <QTest>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const double ratios[] = {1.0, 1.1, 1.25, 1.333, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0};

// The device pixels that filling the logical rectangles under `map` writes, within `around`:
// counted in a rendered image, white where written.
QRegion Filled(const DeviceMap& map, const QRegion& logical, const QRect& around)
{
    QImage image(around.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    static RasterContext context;
    RasterQueue queue(map.From(around.topLeft()), image.rect(), context);
    for (const QRect& r : logical)
        queue.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, 0xFFFFFFFF);
    queue.Render(image, image.rect());
    QRegion written;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && row[end] == 0xFFFFFFFF)
                ++end;
            if (end > x)
                written += QRect(around.left() + x, around.top() + y, end - x, 1);
            x = end + 1;
        }
    }
    return written;
}

} // namespace

class tst_DeviceMap : public QObject {
    Q_OBJECT
private slots:
    void placeIsTheScaledOffset_data();
    void placeIsTheScaledOffset();
    void areaIsWhereItsEdgesFall_data();
    void areaIsWhereItsEdgesFall();
    void areaHasEachEdgeOnItsNearestBoundary_data();
    void areaHasEachEdgeOnItsNearestBoundary();
    void coverHoldsTheDevicePixels_data();
    void coverHoldsTheDevicePixels();
    void thicknessIsTheRoundedWidth_data();
    void thicknessIsTheRoundedWidth();
    void fromAnotherCornerKeepsEveryPoint();
    void ratioIsHeldToItsLimit_data();
    void ratioIsHeldToItsLimit();
};

void tst_DeviceMap::placeIsTheScaledOffset_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("place");
    for (const double ratio : ratios) {
        QTest::addRow("designed panel @%g", ratio) << ratio << QPoint(5, 35);
        QTest::addRow("origin @%g", ratio) << ratio << QPoint(0, 0);
        QTest::addRow("before the window @%g", ratio) << ratio << QPoint(-7, -3);
    }
}

// A surface placed in its window lies at its place times the ratio: whole device pixels and
// a fraction in [0, 1) that add up to it, as the map is documented to keep them.
void tst_DeviceMap::placeIsTheScaledOffset()
{
    QFETCH(double, ratio);
    QFETCH(QPoint, place);
    const DeviceMap map = DeviceMapOfPlace(ratio, place);
    QCOMPARE(map.ratio, ratio);
    for (const auto& [whole, fraction, logical] :
         {std::tuple{map.origin.x(), map.fraction.x(), place.x()}, std::tuple{map.origin.y(), map.fraction.y(), place.y()}}) {
        QVERIFY(fraction >= 0 && fraction < 1);
        QCOMPARE(whole + fraction, logical * ratio);
    }
    // Logical (0, 0) is at the offset, and logical x at x × ratio past it; and back.
    QCOMPARE(map.X(0) + map.origin.x(), place.x() * ratio);
    QCOMPARE(map.X(10) - map.X(0), 10 * ratio);
    for (const double v : {-3.25, 0.0, 10.0, 859.5}) {
        QCOMPARE(map.LogicalX(map.X(v)), v);
        QCOMPARE(map.LogicalY(map.Y(v)), v);
    }
}

void tst_DeviceMap::areaIsWhereItsEdgesFall_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    // Worked out by hand: each logical edge times the ratio, on its nearest device pixel
    // boundary, and a half up (towards +x and +y, the negative side included).
    QTest::newRow("@1") << 1.0 << QPoint(5, 35) << QSize(300, 200) << QRect(5, 35, 300, 200);
    QTest::newRow("@1.25: 6.25, 43.75, 381.25, 293.75") << 1.25 << QPoint(5, 35) << QSize(300, 200) << QRect(6, 44, 375, 250);
    QTest::newRow("@1.5: 1.5 up to 2, 6") << 1.5 << QPoint(1, 1) << QSize(3, 3) << QRect(2, 2, 4, 4);
    QTest::newRow("@1.5: -1.5 up to -1, 0") << 1.5 << QPoint(-1, -1) << QSize(1, 1) << QRect(-1, -1, 1, 1);
    QTest::newRow("@1.75: 3.5 up to 4, 7; 0, 1.75") << 1.75 << QPoint(2, 0) << QSize(2, 1) << QRect(4, 0, 3, 2);
    QTest::newRow("@2.25: 2.25, 4.5 up to 5; 4.5 up to 5, 6.75") << 2.25 << QPoint(1, 2) << QSize(1, 1) << QRect(2, 5, 3, 2);
    QTest::newRow("@2.5: 2.5 up to 3, 5; 7.5 up to 8, 10") << 2.5 << QPoint(1, 3) << QSize(1, 1) << QRect(3, 8, 2, 2);
    QTest::newRow("@3") << 3.0 << QPoint(5, 35) << QSize(300, 200) << QRect(15, 105, 900, 600);
    QTest::newRow("no width") << 1.5 << QPoint(3, 3) << QSize(0, 10) << QRect();
}

void tst_DeviceMap::areaIsWhereItsEdgesFall()
{
    QFETCH(double, ratio);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QCOMPARE(DeviceMapOfPlace(ratio, place).Area(size), area);
}

void tst_DeviceMap::areaHasEachEdgeOnItsNearestBoundary_data()
{
    QTest::addColumn<double>("ratio");
    for (const double ratio : ratios)
        QTest::addRow("%g", ratio) << ratio;
}

// Wherever a surface lies and whatever its size: each edge within half a device pixel of its
// place, and surfaces side by side in logical pixels side by side on the device, with no
// device pixel between them or in both, as a widget's neighbours are.
void tst_DeviceMap::areaHasEachEdgeOnItsNearestBoundary()
{
    QFETCH(double, ratio);
    std::mt19937 random(unsigned(ratio * 1000));
    for (int i = 0; i < 500; ++i) {
        const QPoint place(int(random() % 40) - 10, int(random() % 40) - 10);
        const QSize size(1 + int(random() % 50), 1 + int(random() % 50));
        const QRect area = DeviceMapOfPlace(ratio, place).Area(size);
        const QRect right = DeviceMapOfPlace(ratio, place + QPoint(size.width(), 0)).Area(QSize(7, size.height()));
        const QRect below = DeviceMapOfPlace(ratio, place + QPoint(0, size.height())).Area(QSize(size.width(), 7));
        const auto near = [&](int edge, int logical) { return std::abs(edge - logical * ratio) <= 0.5; };
        const bool placed = near(area.left(), place.x()) && near(area.top(), place.y())
            && near(area.right() + 1, place.x() + size.width()) && near(area.bottom() + 1, place.y() + size.height());
        const bool meets = right.left() == area.right() + 1 && right.top() == area.top() && right.bottom() == area.bottom()
            && below.top() == area.bottom() + 1 && below.left() == area.left() && below.right() == area.right();
        if (!placed || !meets)
            QFAIL(qPrintable(QString("%1 at %2: %3, beside it %4 and below %5")
                                 .arg(QDebug::toString(size), QDebug::toString(place), QDebug::toString(area),
                                      QDebug::toString(right), QDebug::toString(below))));
    }
}

void tst_DeviceMap::coverHoldsTheDevicePixels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("place"); // the surface's place in its window, logical pixels
    for (const double ratio : ratios)
        QTest::addRow("%g", ratio) << ratio << QPoint(5, 35);
}

// The logical pixels that Cover gives for any device pixels of the surface, filled, write
// every one of them, and no fewer would: less than a logical pixel more each way, and each
// edge moved in by one leaves a pixel out.
void tst_DeviceMap::coverHoldsTheDevicePixels()
{
    QFETCH(double, ratio);
    QFETCH(QPoint, place);
    const QSize size(300, 200);
    const DeviceMap map = DeviceMapOfPlace(ratio, place);
    const QRect area = map.Area(size);
    const int pixel = int(std::ceil(ratio)) - 1;
    std::mt19937 random(unsigned(ratio * 100));
    for (int i = 0; i < 2000; ++i) {
        const int x = area.left() + int(random() % unsigned(area.width()));
        const int y = area.top() + int(random() % unsigned(area.height()));
        const QRect device(x, y, 1 + int(random() % 40), 1 + int(random() % 3));
        const QRegion cover = map.Cover(device);
        // Room for a logical pixel more each way, and one device pixel for the fill's rounding.
        const QRect around = device.adjusted(-pixel - 2, -pixel - 2, pixel + 2, pixel + 2);
        auto onDevice = [&](const QRegion& logical) { return Filled(map, logical, around); };
        const QRegion placed = onDevice(cover);
        if (QRegion(device).subtracted(placed) != QRegion()
            || placed.subtracted(device.adjusted(-pixel, -pixel, pixel, pixel)) != QRegion())
            QFAIL(qPrintable(QString("%1 is not held by %2").arg(QDebug::toString(device), QDebug::toString(placed))));
        QCOMPARE(cover.rectCount(), 1);
        const QRect c = cover.boundingRect();
        for (const QRect& in : {c.adjusted(1, 0, 0, 0), c.adjusted(0, 1, 0, 0), c.adjusted(0, 0, -1, 0), c.adjusted(0, 0, 0, -1)})
            if (QRegion(device).subtracted(onDevice(in)).isEmpty())
                QFAIL(qPrintable(QString("%1 holds %2 too").arg(QDebug::toString(in), QDebug::toString(device))));
    }
}

void tst_DeviceMap::thicknessIsTheRoundedWidth_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("thickness");
    // The outline's 1 and the handles' 2 logical pixels, and a hairline: never thinner than a
    // device pixel, otherwise the nearest whole number, halves up.
    QTest::newRow("1 @1") << 1.0 << 1.0 << 1;
    QTest::newRow("2 @1") << 1.0 << 2.0 << 2;
    QTest::newRow("1 @1.25") << 1.25 << 1.0 << 1;
    QTest::newRow("2 @1.25: 2.5 up") << 1.25 << 2.0 << 3;
    QTest::newRow("1 @1.5: 1.5 up") << 1.5 << 1.0 << 2;
    QTest::newRow("2 @1.75: 3.5 up") << 1.75 << 2.0 << 4;
    QTest::newRow("2 @2") << 2.0 << 2.0 << 4;
    QTest::newRow("1 @2.25") << 2.25 << 1.0 << 2;
    QTest::newRow("2 @3") << 3.0 << 2.0 << 6;
    QTest::newRow("hairline @1") << 1.0 << 0.1 << 1;
    QTest::newRow("hairline @3") << 3.0 << 0.1 << 1;
}

void tst_DeviceMap::thicknessIsTheRoundedWidth()
{
    QFETCH(double, ratio);
    QFETCH(double, width);
    QFETCH(int, thickness);
    QCOMPARE(MakeDeviceMap(ratio, QPointF(0.3, 0.7)).Thickness(width), thickness);
}

// The map from another pixel as (0, 0), as a scratch image beneath part of a store is,
// puts every logical point that many whole device pixels further on.
void tst_DeviceMap::fromAnotherCornerKeepsEveryPoint()
{
    for (const double ratio : ratios) {
        const DeviceMap map = MakeDeviceMap(ratio, QPointF(12.75, 40.5));
        const QPoint corner(9, 33);
        const DeviceMap moved = map.From(corner);
        QCOMPARE(moved.Offset(), map.Offset() - QPointF(corner));
        for (const double v : {0.0, 3.5, 100.0})
            QCOMPARE(moved.X(v) + moved.origin.x(), map.X(v) + map.origin.x() - corner.x());
        QCOMPARE(moved.Area(QSize(30, 20)), map.Area(QSize(30, 20)).translated(-corner));
    }
}

void tst_DeviceMap::ratioIsHeldToItsLimit_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("held"); // the map's ratio in a release build
    QTest::newRow("the limit") << ratioLimit << ratioLimit;
    QTest::newRow("a hair past") << std::nextafter(ratioLimit, 100.0) << ratioLimit;
    QTest::newRow("far past") << 1e9 << ratioLimit;
    QTest::newRow("the smallest above 0") << 1e-300 << 1e-300;
    QTest::newRow("zero") << 0.0 << 1.0;
    QTest::newRow("negative") << -2.0 << 1.0;
    QTest::newRow("not a number") << qQNaN() << 1.0;
}

// Past ratioLimit the raster's device arithmetic is no longer exact, and at 0 or less there is
// no map: a debug build stops at once, a release build holds the ratio to (0, ratioLimit].
void tst_DeviceMap::ratioIsHeldToItsLimit()
{
    QFETCH(double, ratio);
    QFETCH(double, held);
    // In a process of its own, which a failed assertion ends.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Ended by the assertion alone: no test framework's crash report, no core, no message.
        std::signal(SIGABRT, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (!std::freopen("/dev/null", "w", stderr))
            _exit(2);
        _exit(MakeDeviceMap(ratio, QPointF(0.5, 0.25)).ratio == held ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
#ifdef NDEBUG
    const bool stops = false;
#else
    const bool stops = !(ratio > 0 && ratio <= ratioLimit);
#endif
    if (stops)
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "a debug build goes on past the limit");
    else
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the ratio is not held to the limit");
}

QTEST_APPLESS_MAIN(tst_DeviceMap)
#include "tst_devicemap.moc"
