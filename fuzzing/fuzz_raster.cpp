// The raster against its reference on any scene: a device pixel ratio and offset, a clip of
// up to four rectangles, a band size, up to six calls (rectangle fills, polygon fills by
// either rule with an opaque or a translucent texture, narrow or wider than the surface,
// lines and borders of any thickness), and last the raster's tuning: its texel source, its
// stores and its thresholds. Every pixel must agree.
#include "FuzzSupport.h"

#include "reference/Reference.h"

#include <QRegion>

#include <cmath>
#include <limits>

namespace {

// A coordinate within a few pixels around a 40 x 30 surface, in steps of a quarter pixel,
// so that edges and ends fall on pixel centres and borders often.
double Coordinate(Bytes& in)
{
    return in.Next<std::int8_t>() / 4.0 + 20;
}

QImage Texture(int width, bool opaque)
{
    QImage image(width, 3, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, opaque ? qRgb(40 * x, 80 * y, 200) : qPremultiply(qRgba(40 * x, 80 * y, 200, 60 * x + 10 * y)));
    return image;
}

// The last byte of the input, zero when it has none left: the defaults.
RasterTuning Tuning(std::uint8_t bits, bool streamed, int bandBytes)
{
    RasterTuning tuning;
    tuning.bandBytes = bandBytes;
    tuning.streamBytes = streamed ? 0 : std::numeric_limits<qsizetype>::max();
    tuning.texels = TexelSource((bits & 7) % 5);
    tuning.vectors = !(bits & 8);
    tuning.copyGuard = !(bits & 128);
    if (bits & 16)
        tuning.placementBytes = 0;
    if (bits & 32)
        tuning.narrowTexels = 0;
    if (bits & 64)
        tuning.narrowTexels = 1 << 20;
    return tuning;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Narrow and wider than any surface, opaque and translucent.
    static const QImage textures[2][2] = {{Texture(5, true), Texture(5, false)}, {Texture(260, true), Texture(260, false)}};
    Bytes in(data, size);
    const double ratios[] = {1, 1.25, 1.5, 2, 3};
    const std::uint8_t pick = in.Next<std::uint8_t>();
    const double ratio = pick < 200 ? ratios[pick % 5] : 0.5 + pick % 56 / 16.0;
    const QPointF offset(in.Next<std::uint8_t>() / 16.0, in.Next<std::uint8_t>() / 16.0);
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    const QSize surface(int(40 * ratio + 20), int(30 * ratio + 20));
    QRegion clip;
    const int rectangles = 1 + in.Next<std::uint8_t>() % 4;
    for (int i = 0; i < rectangles; ++i) {
        const int x = in.Next<std::uint8_t>() % surface.width(), y = in.Next<std::uint8_t>() % surface.height();
        clip += QRect(x, y, 1 + in.Next<std::uint8_t>() % surface.width(), 1 + in.Next<std::uint8_t>() % surface.height());
    }
    const std::uint16_t bands = in.Next<std::uint16_t>();
    const int bandBytes = 4 * (1 + bands % 4096);
    const bool streamed = bands & 0x8000;

    struct Call {
        int kind;
        Polygons polygons;
        FillRule rule;
        bool opaque, wide;
        double v[4];
        int thickness;
        quint32 color;
    };
    std::vector<Call> calls;
    const int count = 1 + in.Next<std::uint8_t>() % 6;
    for (int i = 0; i < count; ++i) {
        Call c{in.Next<std::uint8_t>() % 4, {}, FillRule::EvenOdd, true, false, {}, 1, 0xFF000000};
        for (double& v : c.v)
            v = Coordinate(in);
        const std::uint8_t style = in.Next<std::uint8_t>();
        c.rule = style & 1 ? FillRule::NonZero : FillRule::EvenOdd;
        c.opaque = !(style & 2);
        c.wide = style & 0x80;
        c.thickness = 1 + (style >> 2) % 4;
        c.color = style & 0x40 ? 0xFF000000 | in.Next<std::uint32_t>() : qPremultiply(in.Next<std::uint32_t>());
        if (c.kind == 1) {
            const int figures = 1 + in.Next<std::uint8_t>() % 3;
            for (int f = 0; f < figures; ++f) {
                Polygon polygon;
                const int points = 3 + in.Next<std::uint8_t>() % 8;
                for (int p = 0; p < points; ++p)
                    polygon.push_back({Coordinate(in), Coordinate(in)});
                c.polygons.push_back(polygon);
            }
        }
        calls.push_back(c);
    }

    const RasterTuning tuning = Tuning(in.Next<std::uint8_t>(), streamed, bandBytes);

    QImage background(surface, QImage::Format_RGB32);
    background.fill(qRgb(90, 90, 200));
    const auto difference = reference::FirstDifference(background, map, clip, tuning, [&](reference::Calls& draw) {
        for (const Call& c : calls)
            switch (c.kind) {
            case 0: draw.FillRect(c.v[0], c.v[1], c.v[2], c.v[3], c.color | 0xFF000000); break;
            case 1: draw.FillPolygons(c.polygons, c.rule, textures[c.wide][c.opaque ? 0 : 1]); break;
            case 2: draw.Line(c.v[0], c.v[1], c.v[2], c.v[3], c.thickness, c.color); break;
            default: draw.Border(c.v[0], c.v[1], c.v[2] - 20, c.v[3] - 20, c.thickness, c.color); break;
            }
    });
    Require(!difference, "the raster and the reference differ");
    return 0;
}
