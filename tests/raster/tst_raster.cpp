// The raster against its reference (tests/reference), pixel for pixel: shapes of every kind
// at every device pixel ratio, through clips of one and several rectangles, in bands of
// every size; and the sinks and lines on their own.
#include "raster/Queue.h"
#include "reference/Reference.h"
#include "reference/TestImages.h"

#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(Polygons)
Q_DECLARE_METATYPE(FillRule)

namespace {

Polygons Ellipse(double cx, double cy, double rx, double ry, double turn)
{
    Polygon p;
    for (int i = 0; i < 97; ++i) {
        const double a = i * 2 * M_PI / 97;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        p.push_back({cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)});
    }
    return {p};
}

QImage Background(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 200));
    return image;
}

void Compare(const QSize& size, const DeviceMap& map, const QRegion& clip, int bandBytes, bool streamed,
             const std::function<void(reference::Calls&)>& scene)
{
    const QImage background = Background(size);
    if (const std::optional<QPoint> at = reference::FirstDifference(background, map, clip, bandBytes, streamed, scene))
        QFAIL(qPrintable(QString("the raster and the reference differ at %1,%2").arg(at->x()).arg(at->y())));
}

} // namespace

class tst_Raster : public QObject {
    Q_OBJECT
private slots:
    void matchesReference_data();
    void matchesReference();
    void linesAndFramesMatchReference_data();
    void linesAndFramesMatchReference();
    void rectanglesMeetQtsWidgets_data();
    void rectanglesMeetQtsWidgets();
    void walksDriveAnySink();
    void copiesAtAnyDistance_data();
    void copiesAtAnyDistance();
};

void tst_Raster::matchesReference_data()
{
    QTest::addColumn<Polygons>("polygons");
    QTest::addColumn<FillRule>("rule");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<int>("bandBytes");
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("streamed");

    const Polygons convex{{{5, 4}, {60, 9}, {52, 40}, {9, 33}}};
    const Polygons concave{{{5, 5}, {60, 5}, {60, 40}, {32, 18}, {5, 40}}};
    const Polygons star{{{32, 2}, {52, 44}, {4, 16}, {60, 16}, {12, 44}}};
    // Upright edges, and edges and corners on pixel centres at ratio 1.
    const Polygons upright{{{10, 6}, {50, 6}, {50, 30}, {10, 30}}, {{20.5, 10.5}, {40.5, 10.5}, {40.5, 20.5}, {20.5, 20.5}}};
    const Polygons tiny{{{30.2, 20.2}, {30.7, 20.3}, {30.4, 20.9}}};
    const Polygons huge{{{-1e5, -1e5}, {1e5, -1e5}, {1e5, 1e5}, {-1e5, 1e5}}, {{10, 10}, {30, 12}, {20, 35}}};
    // Beyond the surface on every side.
    const Polygons overhanging{{{-20, 20}, {30, -15}, {90, 25}, {35, 70}}};
    const Polygons twoFigures{{{2, 2}, {40, 6}, {20, 44}}, {{25, 10}, {62, 18}, {40, 46}}};
    const QRegion one(QRect(0, 0, 96, 96)), inset(QRect(7, 5, 70, 51));
    const QRegion several = QRegion(3, 2, 30, 20) + QRegion(40, 0, 50, 10) + QRegion(10, 30, 80, 12) + QRegion(50, 50, 9, 40);
    struct Row {
        const char* name;
        Polygons polygons;
        FillRule rule;
        QRegion clip;
    };
    const Row rows[] = {
        {"convex", convex, FillRule::EvenOdd, one},
        {"concave", concave, FillRule::NonZero, inset},
        {"star even-odd", star, FillRule::EvenOdd, one},
        {"star nonzero", star, FillRule::NonZero, several},
        {"upright edges on centres", upright, FillRule::EvenOdd, one},
        {"upright edges, nonzero", upright, FillRule::NonZero, several},
        {"tiny", tiny, FillRule::EvenOdd, one},
        {"huge", huge, FillRule::EvenOdd, several},
        {"overhanging every side", overhanging, FillRule::NonZero, inset},
        {"two figures", twoFigures, FillRule::NonZero, one},
        {"ellipse", Ellipse(40, 30, 33, 21, 0.3), FillRule::EvenOdd, several},
    };
    const double ratios[] = {1, 1.25, 1.5, 2, 3};
    int n = 0;
    for (const Row& row : rows)
        for (double ratio : ratios) {
            // Whole-pixel offsets at ratio 1, as a widget has; fractions elsewhere, as 1.5 x 5 px gives.
            const QPointF offset = ratio == 1 ? QPointF(3, 2) : QPointF(3 * ratio, 2.5 * ratio);
            ++n;
            QTest::addRow("%s @%g", row.name, ratio)
                << row.polygons << row.rule << ratio << offset << row.clip << (n % 3 == 0 ? 96 * 4 * 7 : defaultBandBytes)
                << (n % 2 == 0) << (n % 4 != 1) << (n % 5 < 2);
        }
}

// A face, the shape tiled over it (in one pass with it where `face`), and again without
// a face over everything.
void tst_Raster::matchesReference()
{
    QFETCH(Polygons, polygons);
    QFETCH(FillRule, rule);
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    QFETCH(QRegion, clip);
    QFETCH(int, bandBytes);
    QFETCH(bool, face);
    QFETCH(bool, opaque);
    QFETCH(bool, streamed);
    const QImage texture = opaque ? Checker(7, 5) : Translucent(9, 4);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    const QSize size(qCeil(64 * ratio + offset.x()) + 2, qCeil(48 * ratio + offset.y()) + 2);
    Compare(size, map, clip, bandBytes, streamed, [&](reference::Calls& calls) {
        if (face)
            calls.FillRect(1, 1, 63, 47, 0xFFFFFFFF);
        calls.FillPolygons(polygons, rule, texture);
        calls.FillPolygons({{{0, 44}, {64, 44}, {32, 48}}}, FillRule::EvenOdd, texture);
    });
}

void tst_Raster::linesAndFramesMatchReference_data()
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

void tst_Raster::linesAndFramesMatchReference()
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
        {3, 5, 60, 5, 1, 0xFF000000},        // flat
        {7, 2, 7, 40, 1, 0xFF000000},        // upright
        {2, 3, 61, 30, 1, 0xFF102030},       // shallow
        {50, 1, 35, 44, 1, 0xFF000000},      // steep, upwards
        {4.5, 20.5, 40.5, 56.5, 2, 0xFF00FF00},  // diagonal through centres
        {10, 25, 1e30, 27, 1, 0xFF000000},   // to far away
        {-1e6, 50, 1e6, -50, 3, 0x80000080}, // translucent, thick, beyond both sides
        {30, 30, 30, 30, 2, 0xFF000000},     // a point: nothing
    };
    // Written past the caches through several rectangles, as a large frame would be.
    const bool streamed = clip.rectCount() > 1;
    Compare(QSize(qCeil(70 * ratio + offset.x()), qCeil(60 * ratio + offset.y())), map, clip, 64 * 4 * 5, streamed,
            [&](reference::Calls& calls) {
                for (const Line& l : lines)
                    calls.Line(l.x1, l.y1, l.x2, l.y2, map.Thickness(l.width), l.color);
                // Handles: 2-pixel frames, one across a clip border, one degenerate, one huge.
                for (const QRectF& r : {QRectF(20, 20, 6, 6), QRectF(37.5, 8.5, 6, 6), QRectF(50, 40, 0, 0),
                                        QRectF(-1e4, -1e4, 2e4, 2e4)}) {
                    calls.Frame(r.x(), r.y(), r.width(), r.height(), map.Thickness(2), 0xFF000000);
                }
            });
}

void tst_Raster::rectanglesMeetQtsWidgets_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("rect");  // logical
    for (double ratio : {1.1, 1.25, 1.33, 1.5, 1.75, 2.25, 2.5}) {
        QTest::addRow("designed panel @%g", ratio) << ratio << QRect(5, 35, 859, 567);
        QTest::addRow("its bottom bevel @%g", ratio) << ratio << QRect(5, 601, 859, 1);
        QTest::addRow("odd places @%g", ratio) << ratio << QRect(3, 7, 11, 13);
    }
}

// A rectangle fill covers the device pixels that Qt gives a widget of that rectangle, no
// more and no fewer, so that a control's face meets its neighbours' at any ratio.
void tst_Raster::rectanglesMeetQtsWidgets()
{
    QFETCH(double, ratio);
    QFETCH(QRect, rect);
    const QRegion widget = QTransform::fromScale(ratio, ratio).map(QRegion(rect));
    QImage image(qCeil(880 * ratio), qCeil(620 * ratio), QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterContext context;
    RasterQueue(image, MakeDeviceMap(ratio, {}), QRegion(image.rect()), context)
        .FillRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, 0xFF000000);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) == qRgb(0, 0, 0)) != widget.contains(QPoint(x, y)))
                QFAIL(qPrintable(QString("device pixel %1,%2").arg(x).arg(y)));
}

// A sink that only records rows: lines reach it through the default Block, one row at a
// time; a scan reaches a solid sink through its Row. Both as the reference draws them.
void tst_Raster::walksDriveAnySink()
{
    struct Recording : SpanSink {
        QImage& image;
        explicit Recording(QImage& image) : image(image) {}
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
    SolidSink solid({&scanned, map, area}, 0xFF336699);
    Scan(MakeScanShape(star, FillRule::NonZero, map), map, area, context.scan, solid);
    QImage color(1, 1, QImage::Format_RGB32);
    color.fill(QColor(0x33, 0x66, 0x99));
    reference::FillPolygons({&filled, map, area}, star, FillRule::NonZero, color);
    QCOMPARE(scanned, filled);
}

void tst_Raster::copiesAtAnyDistance_data()
{
    QTest::addColumn<int>("apart");  // bytes from the source to the destination, beyond 4 KiB
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("streamed");
    for (int apart : {0, 4, 12, 28, 60, 64, 2048})
        for (int count : {1, 7, 1001})
            for (bool streamed : {false, true})
                QTest::addRow("%d bytes apart, %d pixels%s", apart, count, streamed ? ", streamed" : "")
                    << apart << count << streamed;
}

// Whichever way a run is copied, for how far apart its ends lie, the pixels arrive whole.
void tst_Raster::copiesAtAnyDistance()
{
    QFETCH(int, apart);
    QFETCH(int, count);
    QFETCH(bool, streamed);
    std::vector<quint32> buffer(4 * 1024 + 4 * 2048);
    quint32* const source = buffer.data() + 3;
    for (int i = 0; i < count; ++i)
        source[i] = 0xFF000000u | quint32(i * 2654435761u >> 8);
    quint32* const dest = source + (4096 + apart) / 4;
    pixels::Copy(dest, source, count, streamed);
    pixels::Streamed();
    QVERIFY(std::equal(source, source + count, dest));
    QCOMPARE(dest[count], 0u);  // nothing past the run
}

QTEST_APPLESS_MAIN(tst_Raster)
#include "tst_raster.moc"
