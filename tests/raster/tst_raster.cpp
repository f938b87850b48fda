// The raster against its reference (tests/reference), pixel for pixel: shapes of every kind
// at every device pixel ratio, through clips of one and several rectangles, in bands of
// every size; and the sinks and lines on their own.
#include "Damage_p.h"
#include "Lines_p.h"
#include "Sinks_p.h"
#include "raster/Queue.h"
#include "reference/Reference.h"
#include "reference/TestImages.h"

#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(Polygons)
Q_DECLARE_METATYPE(FillRule)
Q_DECLARE_METATYPE(RasterTuning)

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

void Compare(const QSize& size, const DeviceMap& map, const QRegion& clip, const RasterTuning& tuning,
             const std::function<void(reference::Calls&)>& scene)
{
    const QImage background = Background(size);
    if (const std::optional<QPoint> at = reference::FirstDifference(background, map, clip, tuning, scene))
        QFAIL(qPrintable(QString("the raster and the reference differ at %1,%2").arg(at->x()).arg(at->y())));
}

} // namespace

class tst_Raster : public QObject {
    Q_OBJECT
private slots:
    void matchesReference_data();
    void matchesReference();
    void thresholdsMatchReference_data();
    void thresholdsMatchReference();
    void texelSourceAsAutomatic_data();
    void texelSourceAsAutomatic();
    void linesAndBordersMatchReference_data();
    void linesAndBordersMatchReference();
    void rectanglesMeetQtsWidgets_data();
    void rectanglesMeetQtsWidgets();
    void walksDriveAnySink();
    void copiesAtAnyDistance_data();
    void copiesAtAnyDistance();
    void fillsAtAnyAlignment_data();
    void fillsAtAnyAlignment();
    void damageHoldsEveryChange_data();
    void damageHoldsEveryChange();
    void damageOfOneFillMovedIsItsEdge();
    void damageIsWhatDiffers_data();
    void damageIsWhatDiffers();
    void exactDamageIsTheRegionOfItsPixels();
};

namespace {

// What a row forces of the raster's tuning, by name.
struct Forced {
    const char* name;
    TexelSource texels;
};
const Forced sources[] = {
    {"automatic", TexelSource::Automatic}, {"own rows", TexelSource::OwnRows}, {"one repeat placed", TexelSource::Period},
    {"placement", TexelSource::Placement}, {"gather", TexelSource::Gather},
};

// The tuning of a row: this machine's, with the texel source, cached or streaming stores, and
// bands of `bandBytes`.
RasterTuning Tuned(TexelSource texels, bool streaming, int bandBytes = RasterTuning().bandBytes)
{
    RasterTuning tuning = RasterTuning::ForThisMachine();
    tuning.texels = texels;
    tuning.streamBytes = streaming ? 0 : std::numeric_limits<qsizetype>::max();
    tuning.bandBytes = bandBytes;
    return tuning;
}

} // namespace

void tst_Raster::matchesReference_data()
{
    QTest::addColumn<Polygons>("polygons");
    QTest::addColumn<FillRule>("rule");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<bool>("face");
    QTest::addColumn<QImage>("texture");
    QTest::addColumn<RasterTuning>("tuning");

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
    // Copied, drawn over, and wider than the surface: a span is one run of its own rows.
    const QImage opaque = Checker(7, 5), translucent = Translucent(9, 4), wide = Checker(300, 7);
    struct Row {
        const char* name;
        Polygons polygons;
        FillRule rule;
        QRegion clip;
        bool face;
        QImage texture;
        int bandBytes; // 0: the default
    };
    const int sevenRows = 96 * 4 * 7;
    const Row rows[] = {
        {"convex", convex, FillRule::EvenOdd, one, true, opaque, 0},
        {"concave", concave, FillRule::NonZero, inset, false, translucent, sevenRows},
        {"star even-odd", star, FillRule::EvenOdd, one, true, wide, 0},
        {"star nonzero", star, FillRule::NonZero, several, true, opaque, sevenRows},
        {"upright edges on centres", upright, FillRule::EvenOdd, one, false, opaque, 0},
        {"upright edges, nonzero", upright, FillRule::NonZero, several, true, translucent, 0},
        {"tiny", tiny, FillRule::EvenOdd, one, true, opaque, 0},
        {"huge", huge, FillRule::EvenOdd, several, false, wide, sevenRows},
        // Device columns left of the map's origin, where a texel column counts down from it.
        {"huge, left of the origin", huge, FillRule::NonZero, one, true, opaque, 0},
        {"overhanging every side", overhanging, FillRule::NonZero, inset, true, translucent, 0},
        {"two figures", twoFigures, FillRule::NonZero, one, false, wide, 0},
        {"ellipse", Ellipse(40, 30, 33, 21, 0.3), FillRule::EvenOdd, several, true, opaque, sevenRows},
    };
    for (const Row& row : rows)
        for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            // Whole-pixel offsets at ratio 1, as a widget has; fractions elsewhere, as 1.5 x 5 px gives.
            const QPointF offset = ratio == 1 ? QPointF(3, 2) : QPointF(3 * ratio, 2.5 * ratio);
            for (const Forced& source : sources)
                for (bool streaming : {false, true}) {
                    // Its own rows serve only in step with the device: elsewhere gathered.
                    if (source.texels == TexelSource::OwnRows && ratio != 1)
                        continue;
                    const RasterTuning tuning =
                        Tuned(source.texels, streaming, row.bandBytes ? row.bandBytes : RasterTuning().bandBytes);
                    QTest::addRow("%s / %g / %s / %s", row.name, ratio, source.name, streaming ? "streaming" : "cached")
                        << row.polygons << row.rule << ratio << offset << row.clip << row.face << row.texture << tuning;
                }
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
    QFETCH(bool, face);
    QFETCH(QImage, texture);
    QFETCH(RasterTuning, tuning);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    const QSize size(qCeil(64 * ratio + offset.x()) + 2, qCeil(48 * ratio + offset.y()) + 2);
    Compare(size, map, clip, tuning, [&](reference::Calls& calls) {
        if (face)
            calls.FillRect(1, 1, 63, 47, 0xFFFFFFFF);
        calls.FillPolygons(polygons, rule, texture);
        calls.FillPolygons({{{0, 44}, {64, 44}, {32, 48}}}, FillRule::EvenOdd, texture);
    });
}

void tst_Raster::thresholdsMatchReference_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QImage>("texture");
    QTest::addColumn<RasterTuning>("tuning");
    // A surface far wider than its placement thresholds let a narrow texture be placed for.
    struct Threshold {
        const char* name;
        void (*set)(RasterTuning&);
    };
    const Threshold thresholds[] = {
        {"defaults", [](RasterTuning&) { }},
        {"no placement fits", [](RasterTuning& t) { t.placementBytes = 0; }},
        {"no texture narrow", [](RasterTuning& t) { t.narrowTexels = 0; }},
        {"every texture narrow", [](RasterTuning& t) { t.narrowTexels = 1 << 20; }},
        {"plain C++", [](RasterTuning& t) { t.vectors = false; }},
        {"no copy guard", [](RasterTuning& t) { t.copyGuard = false; }},
    };
    const std::pair<const char*, QImage> textures[] = {{"5 wide", Checker(5, 3)},
                                                       {"64 wide", Checker(64, 3)},
                                                       {"300 wide", Checker(300, 4)},
                                                       {"translucent 256 wide", Translucent(256, 3)}};
    for (const Threshold& threshold : thresholds)
        for (const auto& [name, texture] : textures)
            for (double ratio : {1.0, 1.5})
                for (bool streaming : {false, true}) {
                    RasterTuning tuning = Tuned(TexelSource::Automatic, streaming);
                    threshold.set(tuning);
                    QTest::addRow("%s / %s / %g / %s", threshold.name, name, ratio, streaming ? "streaming" : "cached")
                        << ratio << texture << tuning;
                }
}

// A face and a shape across a surface 2000 device pixels wide, which takes every texture's
// repeats and the placement's limits.
void tst_Raster::thresholdsMatchReference()
{
    QFETCH(double, ratio);
    QFETCH(QImage, texture);
    QFETCH(RasterTuning, tuning);
    const DeviceMap map = MakeDeviceMap(ratio, ratio == 1 ? QPointF(7, 1) : QPointF(7.5, 1.5));
    const QSize size(2000, qCeil(30 * ratio) + 4);
    const double right = (size.width() - 10) / ratio;
    Compare(size, map, QRegion(0, 0, size.width(), size.height()), tuning, [&](reference::Calls& calls) {
        calls.FillRect(0, 0, right, 30, 0xFFFFFFFF);
        calls.FillPolygons({{{2, 2}, {right, 5}, {right - 40, 28}, {30, 25}}}, FillRule::EvenOdd, texture);
    });
}

void tst_Raster::texelSourceAsAutomatic_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("texture");
    QTest::addColumn<RasterTuning>("tuning"); // all but its texel source
    RasterTuning small;
    small.placementBytes = 1000;
    const RasterTuning automatic;
    // On a target 100 pixels wide, each where the automatic choice meets another of its rules.
    QTest::newRow("ratio 1, narrow") << 1.0 << QSize(8, 8) << automatic;
    QTest::newRow("ratio 1, wide") << 1.0 << QSize(64, 8) << automatic;
    QTest::newRow("ratio 1, narrow, no placement fits") << 1.0 << QSize(8, 8) << small;
    QTest::newRow("ratio 2, narrow") << 2.0 << QSize(8, 8) << automatic;
    QTest::newRow("ratio 1.1: no repeat of whole pixels") << 1.1 << QSize(8, 8) << automatic;
    // 10 x 1.1 is 11 exactly, but column 16's centre falls a rounding short of texel 5.
    QTest::newRow("ratio 1.1, a repeat of whole pixels that columns round apart") << 1.1 << QSize(10, 8) << automatic;
    QTest::newRow("ratio 1.5, wide") << 1.5 << QSize(64, 8) << automatic;
    QTest::newRow("ratio 1.5, a repeat past half the target") << 1.5 << QSize(300, 8) << automatic;
    QTest::newRow("ratio 1.5, no placement fits") << 1.5 << QSize(300, 8) << small;
}

// Whichever source a texture fill takes its texels from, by itself or forced to, it draws
// the same pixels: each device pixel the texel under its centre, as the reference draws it.
void tst_Raster::texelSourceAsAutomatic()
{
    QFETCH(double, ratio);
    QFETCH(QSize, texture);
    QFETCH(RasterTuning, tuning);
    const DeviceMap map = MakeDeviceMap(ratio, {});
    const QImage tile = Checker(texture.width(), texture.height());
    const QSize size(100, 20);
    const Polygons everywhere{{{-1, -1}, {1000, -1}, {1000, 1000}, {-1, 1000}}};
    auto drawn = [&](TexelSource source) {
        QImage image = Background(size);
        RasterTuning forced = tuning;
        forced.texels = source;
        RasterContext context(forced);
        RasterQueue queue(map, image.rect(), context);
        queue.FillShape(everywhere, FillRule::EvenOdd, tile);
        queue.Render(image, image.rect());
        return image;
    };
    QImage expected = Background(size);
    reference::FillPolygons({&expected, map, expected.rect()}, everywhere, FillRule::EvenOdd, tile);
    for (const Forced& forced : sources)
        if (drawn(forced.texels) != expected)
            QFAIL(qPrintable(QString("drawn from %1, the fill differs from the reference").arg(forced.name)));
}

void tst_Raster::linesAndBordersMatchReference_data()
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

void tst_Raster::linesAndBordersMatchReference()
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

void tst_Raster::rectanglesMeetQtsWidgets_data()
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
void tst_Raster::rectanglesMeetQtsWidgets()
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
void tst_Raster::walksDriveAnySink()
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

void tst_Raster::copiesAtAnyDistance_data()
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
void tst_Raster::copiesAtAnyDistance()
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

void tst_Raster::fillsAtAnyAlignment_data()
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
void tst_Raster::fillsAtAnyAlignment()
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
    QRegion differs;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                differs += QRect(x, y, 1, 1);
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
