// The raster's lines, borders and rectangles: against its reference (tests/reference) and
// where Qt puts widgets; any sink driven by a line's walk or a scan; and runs copied and
// filled at any distance and alignment, through every store.
#include "Lines_p.h"
#include "RasterCases.h"
#include "Sinks_p.h"
#include "raster/Queue.h"

#include <QTest>
#include <QTransform>

#include <vector>

class tst_RasterRuns : public QObject {
    Q_OBJECT
private slots:
    void linesAndBordersMatchReference_data();
    void linesAndBordersMatchReference();
    void rectanglesMeetQtsWidgets_data();
    void rectanglesMeetQtsWidgets();
    void walksDriveAnySink();
    void copiesAtAnyDistance_data();
    void copiesAtAnyDistance();
    void fillsAtAnyAlignment_data();
    void fillsAtAnyAlignment();
};

void tst_RasterRuns::linesAndBordersMatchReference_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRegion>("clip");
    const QRegion several = QRegion(0, 0, 40, 30) + QRegion(50, 10, 60, 70) + QRegion(5, 60, 30, 40);
    for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QTest::addRow("whole surface @%g", ratio) << ratio << QPointF(5 * ratio, 35 * ratio - 30) << QRegion(0, 0, 400, 400);
        QTest::addRow("several rectangles @%g", ratio) << ratio << QPointF(1.5 * ratio, 0.25) << several;
    }
}

void tst_RasterRuns::linesAndBordersMatchReference()
{
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    QFETCH(QRegion, clip);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    struct Line {
        double x1, y1, x2, y2, width;
        quint32 color;
    };
    const Line lines[] = {
        {3, 5, 60, 5, 1, 0xFF000000},                 // flat
        {7, 2, 7, 40, 1, 0xFF000000},                 // upright
        {2, 3, 61, 30, 1, 0xFF102030},                // shallow
        {50, 1, 35, 44, 1, 0xFF000000},               // steep, upwards
        {4.5, 20.5, 40.5, 56.5, 2, 0xFF00FF00},       // diagonal through centres
        {10, 25, coordinateLimit, 27, 1, 0xFF000000}, // to the limit
        {-1e6, 50, 1e6, -50, 3, 0x80000080},          // translucent, thick, beyond both sides
        {30, 30, 30, 30, 2, 0xFF000000},              // a point: nothing
        {5, 45, 65, 45, 2, 0x00000000},               // transparent: nothing
    };
    // Written past the caches through several rectangles, as a large picture would be.
    const RasterTuning tuning = Tuned(TexelSource::Automatic, clip.rectCount() > 1, 64 * 4 * 5);
    Compare(QSize(qCeil(70 * ratio + offset.x()), qCeil(60 * ratio + offset.y())), map, clip, tuning,
            [&](reference::Calls& calls) {
                for (const Line& l : lines)
                    calls.Line(l.x1, l.y1, l.x2, l.y2, map.Thickness(l.width), l.color);
                // Handles: 2-pixel borders, one across a clip border, one degenerate, one huge.
                for (const QRectF& r :
                     {QRectF(20, 20, 6, 6), QRectF(37.5, 8.5, 6, 6), QRectF(50, 40, 0, 0), QRectF(-1e4, -1e4, 2e4, 2e4)}) {
                    calls.Border(r.x(), r.y(), r.width(), r.height(), map.Thickness(2), 0xFF000000);
                }
            });
}

void tst_RasterRuns::rectanglesMeetQtsWidgets_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("rect"); // logical
    for (double ratio : {1.1, 1.25, 1.33, 1.5, 1.75, 2.25, 2.5}) {
        QTest::addRow("designed panel @%g", ratio) << ratio << QRect(5, 35, 859, 567);
        QTest::addRow("its bottom bevel @%g", ratio) << ratio << QRect(5, 601, 859, 1);
        QTest::addRow("odd places @%g", ratio) << ratio << QRect(3, 7, 11, 13);
    }
}

// A rectangle fill covers the device pixels that Qt gives a widget of that rectangle, no
// more and no fewer, so that a control's face meets its neighbours' at any ratio.
void tst_RasterRuns::rectanglesMeetQtsWidgets()
{
    QFETCH(double, ratio);
    QFETCH(QRect, rect);
    const QRegion widget = QTransform::fromScale(ratio, ratio).map(QRegion(rect));
    QImage image(qCeil(880 * ratio), qCeil(620 * ratio), QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterContext context;
    RasterQueue queue(MakeDeviceMap(ratio, {}), image.rect(), context);
    queue.FillRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, 0xFF000000);
    queue.Render(image, image.rect());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) == qRgb(0, 0, 0)) != widget.contains(QPoint(x, y)))
                QFAIL(qPrintable(QString("device pixel %1,%2").arg(x).arg(y)));
}

// A sink that only records rows: lines reach it through the default Block, one row at a
// time; a scan reaches a solid sink through its Row. Both as the reference draws them.
void tst_RasterRuns::walksDriveAnySink()
{
    struct Recording : SpanSink {
        QImage& image;
        explicit Recording(QImage& image)
            : image(image)
        {
        }
        void Row(int y, std::span<const Span> spans) override
        {
            for (const Span& s : spans)
                for (int x = s.x; x < s.x + s.width; ++x)
                    image.setPixel(x, y, qRgb(0, 0, 0));
        }
    };
    const DeviceMap map = MakeDeviceMap(1.5, QPointF(0.5, 0.25));
    const QRect area(0, 0, 90, 70);
    QImage walked = Background(area.size()), expected = Background(area.size());
    Recording recording(walked);
    const reference::Target slow{&expected, map, area};
    for (const QLineF& l : {QLineF(3, 4, 50, 9), QLineF(40, 2, 30, 44), QLineF(5, 40, 58, 3)}) {
        WalkLine(l.x1(), l.y1(), l.x2(), l.y2(), 2, map, area, recording);
        reference::Line(slow, l.x1(), l.y1(), l.x2(), l.y2(), 2, 0xFF000000);
    }
    QCOMPARE(walked, expected);

    QImage scanned = Background(area.size()), filled = Background(area.size());
    const Polygons star{{{30, 2}, {50, 44}, {4, 16}, {58, 16}, {12, 44}}};
    RasterContext context;
    const RasterTarget target{TargetPixels::Of(scanned), map, area, &context.Tuning()};
    SolidSink solid(target, 0xFF336699);
    ScanScratch scratch;
    Scan(MakeScanShape(star, FillRule::NonZero, map), map, area, scratch, solid);
    QImage color(1, 1, QImage::Format_RGB32);
    color.fill(QColor(0x33, 0x66, 0x99));
    reference::FillPolygons({&filled, map, area}, star, FillRule::NonZero, color);
    QCOMPARE(scanned, filled);
}

void tst_RasterRuns::copiesAtAnyDistance_data()
{
    QTest::addColumn<int>("apart"); // bytes from the source to the destination, beyond 4 KiB
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<bool>("vectors");
    QTest::addColumn<bool>("copyGuard");
    for (int apart : {0, 4, 12, 28, 60, 64, 2048})
        for (int count : {1, 7, 33, 1001})
            for (bool streamed : {false, true})
                for (bool vectors : {true, false})
                    for (bool copyGuard : {true, false})
                        QTest::addRow("%d bytes apart / %d pixels / %s / %s / %s", apart, count, streamed ? "streamed" : "cached",
                                      vectors ? "vectors" : "plain C++", copyGuard ? "guarded" : "unguarded")
                            << apart << count << streamed << vectors << copyGuard;
}

// Whichever way a run is copied, for how far apart its ends lie, the pixels arrive whole.
void tst_RasterRuns::copiesAtAnyDistance()
{
    QFETCH(int, apart);
    QFETCH(int, count);
    QFETCH(bool, streamed);
    QFETCH(bool, vectors);
    QFETCH(bool, copyGuard);
    std::vector<quint32> buffer(4 * 1024 + 4 * 2048);
    quint32* const source = buffer.data() + 3;
    for (int i = 0; i < count; ++i)
        source[i] = 0xFF000000u | quint32(i * 2654435761u >> 8);
    quint32* const dest = source + (4096 + apart) / 4;
    pixels::Stores{streamed, vectors, copyGuard}.Copy(dest, source, count);
    pixels::FenceStreams();
    QVERIFY(std::equal(source, source + count, dest));
    QCOMPARE(dest[count], 0u); // nothing past the run
}

void tst_RasterRuns::fillsAtAnyAlignment_data()
{
    QTest::addColumn<int>("offset"); // pixels past a 64-byte boundary
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<bool>("vectors");
    for (int offset : {0, 1, 5, 15})
        for (int count : {1, 9, 33, 1001})
            for (bool streamed : {false, true})
                for (bool vectors : {true, false})
                    QTest::addRow("%d past / %d pixels / %s / %s", offset, count, streamed ? "streamed" : "cached",
                                  vectors ? "vectors" : "plain C++")
                        << offset << count << streamed << vectors;
}

// Whatever its place and its stores, a fill writes its run and nothing beside it.
void tst_RasterRuns::fillsAtAnyAlignment()
{
    QFETCH(int, offset);
    QFETCH(int, count);
    QFETCH(bool, streamed);
    QFETCH(bool, vectors);
    std::vector<quint32> buffer(2048 + 32);
    quint32* const line = reinterpret_cast<quint32*>((quintptr(buffer.data()) + 63) & ~quintptr(63));
    quint32* const dest = line + 1 + offset;
    pixels::Stores{streamed, vectors, true}.Fill(dest, count, 0xFF123456);
    pixels::FenceStreams();
    QVERIFY(std::all_of(dest, dest + count, [](quint32 p) { return p == 0xFF123456; }));
    QCOMPARE(dest[-1], 0u);
    QCOMPARE(dest[count], 0u);
}

QTEST_APPLESS_MAIN(tst_RasterRuns)
#include "tst_rasterruns.moc"
