// The raster's texture fills against its reference (tests/reference), pixel for pixel: shapes
// of every kind at every device pixel ratio, through clips of one and several rectangles, in
// bands of every size, from every texel source and at every threshold between them.
#include "RasterCases.h"
#include "raster/Context.h"
#include "raster/Queue.h"
#include "reference/TestImages.h"

#include <QTest>

Q_DECLARE_METATYPE(Polygons)
Q_DECLARE_METATYPE(FillRule)
Q_DECLARE_METATYPE(RasterTuning)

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

} // namespace

class tst_RasterFills : public QObject {
    Q_OBJECT
private slots:
    void matchesReference_data();
    void matchesReference();
    void thresholdsMatchReference_data();
    void thresholdsMatchReference();
    void texelSourceAsAutomatic_data();
    void texelSourceAsAutomatic();
};

void tst_RasterFills::matchesReference_data()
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
void tst_RasterFills::matchesReference()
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

void tst_RasterFills::thresholdsMatchReference_data()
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
void tst_RasterFills::thresholdsMatchReference()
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

void tst_RasterFills::texelSourceAsAutomatic_data()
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
void tst_RasterFills::texelSourceAsAutomatic()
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

QTEST_APPLESS_MAIN(tst_RasterFills)
#include "tst_rasterfills.moc"
