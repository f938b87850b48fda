#include "Sinks.h"

#include "Context.h"

#include <algorithm>
#include <cstring>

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

void CopyRow(quint32* dest, const quint32* texture, int width, int from, int to, int texel)
{
    for (int x = from; x < to;) {
        const int run = std::min(width - texel, to - x);
        std::memcpy(dest + x, texture + texel, size_t(run) * sizeof(quint32));
        x += run;
        texel = 0;
    }
}

void BlendRow(quint32* dest, const quint32* texture, int width, int from, int to, int texel)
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
    for (int y = area.top(); y <= area.bottom(); ++y)
        Paint(RowOf(bits, stride, y) + area.left(), area.width(), premultiplied);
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
{
    // Laid out on the device, a span is one copy; but a wide texture at ratio 1 is copied
    // in runs as long as itself, which costs as little.
    if (opaque && (!whole || texture.width() < 256))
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
            std::memcpy(dest + s.x, deviceRow + s.x, size_t(s.width) * sizeof(quint32));
        } else if (columns) {
            const int* texel = columns + (s.x - firstColumn);
            for (int i = 0; i < s.width; ++i)
                dest[s.x + i] = opaque ? row[texel[i]] : Over(row[texel[i]], dest[s.x + i]);
        } else {
            (opaque ? CopyRow : BlendRow)(dest + dx, row, tw, s.x - dx, s.x - dx + s.width, Wrap(s.x - dx, tw));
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
{
}

void FaceSink::Row(int y, std::span<const Span> spans)
{
    if (y >= face.top() && y <= face.bottom()) {
        quint32* const row = RowOf(bits, stride, y);
        const int end = face.right() + 1;
        int from = face.left();
        if (aboveOpaque)
            for (const Span& s : spans) {
                if (s.x > from)
                    Fill(row + from, std::min(s.x, end) - from, color);
                from = std::max(from, s.x + s.width);
                if (from >= end)
                    break;
            }
        if (end > from)
            Fill(row + from, end - from, color);
    }
    above.Row(y, spans);
}
