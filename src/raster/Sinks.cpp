#include "Sinks_p.h"

#include <algorithm>
#include <cmath>

namespace {

// The remainder in C++ takes the sign of v, so rows above the origin need n added: Wrap(-3, 8) is
// -3 + 8 = 5. n must be positive.
int Wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

quint32* RowOf(uchar* bits, qsizetype stride, int y)
{
    return reinterpret_cast<quint32*>(bits + y * stride);
}

// Spans lie within the row's part of the clip, which every writer below relies on.
[[maybe_unused]] bool WithinClip(const QRect& clip, int y, std::span<const Span> spans)
{
    return std::all_of(spans.begin(), spans.end(), [&](const Span& s) {
        return y >= clip.top() && y <= clip.bottom() && s.width > 0 && s.x >= clip.left() && s.x + s.width <= clip.right() + 1;
    });
}

// Own rows need nothing prepared, but only serve at ratio 1 on whole pixels, and a narrow
// texture's rows make copies that cost more in calls than a placement costs in reads. One
// repeat placed on the device is far less to keep in the core's cache beside the band than a
// placement across the whole target, which serves where no repeat is whole device pixels.
// The constructor falls back from each to the next where it would be too large.
TexelSource ChooseTexelSource(const RasterTuning& tuning, const QImage& texture, bool whole)
{
    if (tuning.texels == TexelSource::OwnRows)
        return whole ? TexelSource::OwnRows : TexelSource::Gather;
    if (tuning.texels != TexelSource::Automatic)
        return tuning.texels;
    return whole && texture.width() >= tuning.narrowTexels ? TexelSource::OwnRows : TexelSource::Period;
}

} // namespace

SolidSink::SolidSink(const RasterTarget& target, quint32 premultiplied)
    : target(target)
    , bits(target.pixels.bits)
    , stride(target.pixels.stride)
    , color(premultiplied)
    , stores(pixels::Stores::Of(*target.tuning, target.stream))
{
}

void SolidSink::Row(int y, std::span<const Span> spans)
{
    assert(WithinClip(target.clip, y, spans));
    quint32* row = RowOf(bits, stride, y);
    for (const Span& s : spans)
        pixels::Blend(stores, row + s.x, s.width, color);
}

// Clipping here is what keeps the sink's spans within the clip; a rectangle wholly outside writes
// nothing.
void FillDeviceRect(const RasterTarget& target, const QRect& rect, quint32 premultiplied)
{
    const QRect area = rect.intersected(target.clip);
    if (!area.isEmpty())
        SolidSink(target, premultiplied).Block(area.left(), area.top(), area.width(), area.height());
}

TextureSink::TextureSink(const RasterTarget& target, const QImage& texture, RasterContextPrivate& context)
    : target(target)
    , bits(target.pixels.bits)
    , stride(target.pixels.stride)
    , textureHeight(texture.height())
    , map(target.map)
    , whole(map.ratio == 1 && map.fraction.isNull())
    , opaque(texture.format() == QImage::Format_RGB32)
    , stores(pixels::Stores::Of(*target.tuning, target.stream))
    , source(texels::Repeating(texture, map.origin.x()))
{
    const int width = target.pixels.size.width();
    texelSource = ChooseTexelSource(context.tuning, texture, whole);
    if (texelSource == TexelSource::Period) {
        if (const QImage* period = context.DevicePeriod(texture, map, width)) {
            source.emplace<texels::Repeating>(*period, 0);
            return;
        }
        texelSource = TexelSource::Placement;
    }
    if (texelSource == TexelSource::Placement) {
        if (const QImage* placement = context.TexelPlacement(texture, map, width)) {
            source.emplace<texels::Placement>(*placement);
            return;
        }
        texelSource = whole ? TexelSource::OwnRows : TexelSource::Gather;
    }
    if (texelSource == TexelSource::Gather) {
        const QRect& clip = target.clip;
        source.emplace<texels::Gather>(texture, context.TexelColumns(map, texture.width(), clip.left(), clip.width()),
                                       clip.left(), context.GatherScratch(texels::Gather::scratchPixels));
    }
}

int TextureSink::FirstTexelRow(int y) const
{
    const int row = y - map.origin.y();
    if (whole)
        return Wrap(row, textureHeight);
    // The pixel's centre decides its texel row. Flooring before wrapping matters above the origin:
    // -0.25 gives -1, the last row, where a plain cast would give 0.
    return Wrap(int(std::floor(map.LogicalY(row + 0.5))), textureHeight);
}

// A source may hand over a span in several pieces, so the destination advances by each: 10 pixels
// from column 5 in pieces of 3 and 7 go to columns 5 and 8.
template <class From>
void TextureSink::Put(const From& from, quint32* dest, int ty, std::span<const Span> spans) const
{
    for (const Span& s : spans) {
        quint32* at = dest + s.x;
        if (opaque)
            from.Runs(ty, s.x, s.width, [&](const quint32* texels, int count) {
                stores.Copy(at, texels, count);
                at += count;
            });
        else
            from.Runs(ty, s.x, s.width, [&](const quint32* texels, int count) {
                pixels::OverRun(at, texels, count);
                at += count;
            });
    }
}

void TextureSink::Row(int y, std::span<const Span> spans)
{
    assert(WithinClip(target.clip, y, spans));
    if (spans.empty())
        return;
    quint32* const dest = RowOf(bits, stride, y);
    const int ty = TexelRow(y);
    std::visit([&](const auto& from) { Put(from, dest, ty, spans); }, source);
}

FaceSink::FaceSink(const RasterTarget& target, const QRect& face, quint32 opaque, SpanSink& above, bool aboveOpaque)
    : bits(target.pixels.bits)
    , stride(target.pixels.stride)
    , face(face.intersected(target.clip))
    , color(opaque)
    , above(above)
    , aboveOpaque(aboveOpaque)
    , stores(pixels::Stores::Of(*target.tuning, target.stream))
{
}

FaceSink::~FaceSink()
{
    // Face rows are filled only as Row is called for them, so the scan must deliver each one in
    // the clip, even those without spans.
    assert(faceRows == std::max(0, face.height()));
}

void FaceSink::Row(int y, std::span<const Span> spans)
{
    if (y < face.top() || y > face.bottom()) {
        above.Row(y, spans);
        return;
    }
    ++faceRows;
    quint32* const row = RowOf(bits, stride, y);
    const int end = face.right() + 1;
    if (!aboveOpaque) {
        // Beneath a sink that draws over, the face is read again at once: kept in the cache.
        pixels::Stores{false, stores.vectors, stores.copyGuard}.Fill(row + face.left(), face.width(), color);
        above.Row(y, spans);
        return;
    }
    // Left to right, as the row lies in memory: the face up to a span, the span, and so on.
    int from = face.left();
    // With a face of columns 10 to 19 and spans 5 to 12 and 15 to 25, only 13 and 14 are filled,
    // and no pixel is written twice.
    for (const Span& s : spans) {
        // Once a span has passed the face's right edge, the length to fill would be negative.
        if (s.x > from && from < end)
            stores.Fill(row + from, std::min(s.x, end) - from, color);
        above.Row(y, {&s, 1});
        // A span that ends left of the face must not pull the fill's start out of it.
        from = std::max(from, s.x + s.width);
    }
    if (end > from)
        stores.Fill(row + from, end - from, color);
}
