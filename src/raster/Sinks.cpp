#include "Sinks.h"

#include "Context.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {

void StreamFill(quint32* dest, int count, quint32 value)
{
#if defined(__SSE2__)
    if (count >= 16) {
        // Up to a 16-byte boundary as usual, then four pixels a store.
        for (; reinterpret_cast<quintptr>(dest) % 16; --count)
            *dest++ = value;
        const __m128i v = _mm_set1_epi32(int(value));
        for (; count >= 4; count -= 4, dest += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dest), v);
    }
#endif
    Fill(dest, count, value);
}

void StreamCopy(quint32* dest, const quint32* source, int count)
{
#if defined(__SSE2__)
    if (count >= 16) {
        for (; reinterpret_cast<quintptr>(dest) % 16; --count)
            *dest++ = *source++;
        for (; count >= 4; count -= 4, dest += 4, source += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dest), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
    }
#endif
    std::memcpy(dest, source, size_t(count) * sizeof(quint32));
}

void CopyNear(quint32* dest, const quint32* source, int count)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
#endif
    for (; i < count; ++i)
        dest[i] = source[i];
}

void Streamed()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace pixels

namespace {

using namespace pixels;

int Wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

quint32* RowOf(uchar* bits, qsizetype stride, int y)
{
    return reinterpret_cast<quint32*>(bits + y * stride);
}

void CopyRow(quint32* dest, const quint32* texture, int width, int from, int to, int texel, bool stream)
{
    for (int x = from; x < to;) {
        const int run = std::min(width - texel, to - x);
        Copy(dest + x, texture + texel, run, stream);
        x += run;
        texel = 0;
    }
}

void BlendRow(quint32* dest, const quint32* texture, int width, int from, int to, int texel, bool)
{
    for (int x = from; x < to; ++x) {
        const quint32 s = texture[texel];
        const quint32 alpha = s >> 24;
        if (alpha == 255)
            dest[x] = s;
        else if (alpha != 0)
            dest[x] = Over(s, dest[x]);
        if (++texel == width)
            texel = 0;
    }
}

} // namespace

SolidSink::SolidSink(const RasterTarget& target, quint32 premultiplied)
    : bits(target.image->bits())
    , stride(target.image->bytesPerLine())
    , color(premultiplied)
{
}

void SolidSink::Row(int y, std::span<const Span> spans)
{
    quint32* row = RowOf(bits, stride, y);
    for (const Span& s : spans)
        Paint(row + s.x, s.width, color);
}

void FillRect(const RasterTarget& target, const QRect& rect, quint32 premultiplied)
{
    const QRect area = rect.intersected(target.clip);
    if (area.isEmpty())
        return;
    // QImage::scanLine() checks for sharing at every call; take the pixels once.
    uchar* const bits = target.image->bits();
    const qsizetype stride = target.image->bytesPerLine();
    const bool stream = target.stream && (premultiplied >> 24) == 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32* const row = RowOf(bits, stride, y) + area.left();
        if (stream)
            StreamFill(row, area.width(), premultiplied);
        else
            Paint(row, area.width(), premultiplied);
    }
}

TextureSink::TextureSink(const RasterTarget& target, const QImage& texture, RasterContext& context)
    : bits(target.image->bits())
    , stride(target.image->bytesPerLine())
    , textureBits(texture.constBits())
    , textureStride(texture.bytesPerLine())
    , textureWidth(texture.width())
    , textureHeight(texture.height())
    , map(target.map)
    , whole(map.ratio == 1 && map.fraction.isNull())
    , opaque(texture.format() == QImage::Format_RGB32)
    , stream(target.stream)
{
    // Laid out on the device, a span is one copy. At ratio 1 a texture's own rows serve as
    // well, copied in runs as long as they are, unless it is narrow, when the copies' own
    // cost dominates; and even then only while the layout stays small beside the band in
    // the core's cache (512 KiB on the machines measured): at 1920 wide with a 64-row
    // texture, 491 KB laid out took 10 % longer a frame than the texture's own rows.
    const bool small = qsizetype(target.image->width()) * texture.height() * 4 <= 256 << 10;
    if (opaque && (!whole || (texture.width() < 256 && small)))
        if (const QImage* device = context.DeviceTexture(texture, map, target.image->width())) {
            deviceBits = device->constBits();
            deviceStride = device->bytesPerLine();
            return;
        }
    if (whole)
        return;
    firstColumn = target.clip.left();
    columns = context.TexelColumns(map, texture.width(), target.clip.left(), target.clip.width());
}

int TextureSink::FirstTexelRow(int y) const
{
    const int row = y - map.origin.y();
    if (whole)
        return Wrap(row, textureHeight);
    return Wrap(int(std::floor((row + 0.5 - map.fraction.y()) / map.ratio)), textureHeight);
}

void TextureSink::Row(int y, std::span<const Span> spans)
{
    if (spans.empty())
        return;
    quint32* const dest = RowOf(bits, stride, y);
    const int ty = TexelRow(y);
    const auto* row = reinterpret_cast<const quint32*>(textureBits + ty * textureStride);
    const int tw = textureWidth, dx = map.origin.x();
    for (const Span& s : spans) {
        if (deviceBits) {
            const auto* deviceRow = reinterpret_cast<const quint32*>(deviceBits + ty * deviceStride);
            Copy(dest + s.x, deviceRow + s.x, s.width, stream);
        } else if (columns) {
            const int* texel = columns + (s.x - firstColumn);
            for (int i = 0; i < s.width; ++i)
                dest[s.x + i] = opaque ? row[texel[i]] : Over(row[texel[i]], dest[s.x + i]);
        } else {
            (opaque ? CopyRow : BlendRow)(dest + dx, row, tw, s.x - dx, s.x - dx + s.width, Wrap(s.x - dx, tw), stream);
        }
    }
}

FaceSink::FaceSink(const RasterTarget& target, const QRect& face, quint32 opaque, SpanSink& above, bool aboveOpaque)
    : bits(target.image->bits())
    , stride(target.image->bytesPerLine())
    , face(face.intersected(target.clip))
    , color(opaque)
    , above(above)
    , aboveOpaque(aboveOpaque)
    , stream(target.stream)
{
}

void FaceSink::Row(int y, std::span<const Span> spans)
{
    if (y < face.top() || y > face.bottom()) {
        above.Row(y, spans);
        return;
    }
    quint32* const row = RowOf(bits, stride, y);
    const int end = face.right() + 1;
    if (!aboveOpaque) {
        // Beneath a sink that draws over, the face is read again at once: kept in the cache.
        Fill(row + face.left(), face.width(), color);
        above.Row(y, spans);
        return;
    }
    // Left to right, as the row lies in memory: the face up to a span, the span, and so on.
    // Written out of that order, face first and spans after, a frame took 5-10 % longer.
    int from = face.left();
    for (const Span& s : spans) {
        if (s.x > from && from < end)
            Fill(row + from, std::min(s.x, end) - from, color, stream);
        above.Row(y, {&s, 1});
        from = std::max(from, s.x + s.width);
    }
    if (end > from)
        Fill(row + from, end - from, color, stream);
}
