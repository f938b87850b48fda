// What spans become: span sinks that write a scan converter's spans, or a line walker's,
// into a target's pixels. Colours are 0xAARRGGBB, premultiplied where the sink says so.
#pragma once

#include "Scan.h"

#include <cstring>
#include <cwchar>

class RasterContext;

// Writing runs of 32-bit pixels.
namespace pixels {

// A run of one 32-bit value: wmemset is the C library's vectorised 32-bit fill, faster
// here than a plain loop, and wchar_t is 32 bits on this platform; but for the few pixels
// of a column or a frame's side its call costs more than the stores.
static_assert(sizeof(wchar_t) == sizeof(quint32));
inline void Fill(quint32* dest, int count, quint32 value)
{
    if (count <= 8) {
        for (int i = 0; i < count; ++i)
            dest[i] = value;
        return;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(dest), wchar_t(value), size_t(count));
}

// Runs written past the caches, for RasterTarget::stream: no line is read in to be written,
// which a frame larger than the caches would otherwise do for each. Short runs, and
// processors without such stores, are written as above. Streamed() must follow the last
// of them, before anything else reads the pixels.
void StreamFill(quint32* dest, int count, quint32 value);
void StreamCopy(quint32* dest, const quint32* source, int count);
void Streamed();

inline void Fill(quint32* dest, int count, quint32 value, bool stream)
{
    if (stream)
        StreamFill(dest, count, value);
    else
        Fill(dest, count, value);
}

// A copy with the C library's memcpy, which copies long runs with `rep movsb`; but on the
// processors measured that runs five to seven times slower when the destination lies 4 to
// 28 bytes past the source modulo 4 KiB. There, and elsewhere within a cache line past it,
// a loop of vector moves instead.
void CopyNear(quint32* dest, const quint32* source, int count);

inline void Copy(quint32* dest, const quint32* source, int count, bool stream)
{
    if (stream)
        return StreamCopy(dest, source, count);
    const quintptr apart = (quintptr(dest) - quintptr(source)) % 4096;
    if (apart != 0 && apart < 64)
        CopyNear(dest, source, count);
    else
        std::memcpy(dest, source, size_t(count) * sizeof(quint32));
}

// Premultiplied "over": each channel of the destination times (255 - alpha) / 255, rounded
// as QPainter does, two channels at a time.
inline quint32 Over(quint32 source, quint32 dest)
{
    const quint32 keep = 255 - (source >> 24);
    quint32 rb = (dest & 0xFF00FF) * keep;
    rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    quint32 ag = ((dest >> 8) & 0xFF00FF) * keep;
    ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
    return source + rb + ag;
}

inline void Paint(quint32* dest, int count, quint32 color)
{
    const quint32 alpha = color >> 24;
    if (alpha == 255)
        Fill(dest, count, color);
    else if (alpha != 0)
        for (int i = 0; i < count; ++i)
            dest[i] = Over(color, dest[i]);
}

} // namespace pixels

// A colour: copied where opaque, drawn over the pixels where translucent.
class SolidSink final : public SpanSink {
public:
    SolidSink(const RasterTarget& target, quint32 premultiplied);
    void Row(int y, std::span<const Span> spans) override;
    void Block(int x, int y, int width, int height) override
    {
        quint32* dest = reinterpret_cast<quint32*>(bits + y * stride) + x;
        const qsizetype step = stride / qsizetype(sizeof(quint32));
        if (width == 1 && (color >> 24) == 255) {
            // A column, as most of a steep line's runs are: one store a row.
            for (int r = 0; r < height; ++r, dest += step)
                *dest = color;
            return;
        }
        for (int r = 0; r < height; ++r, dest += step)
            pixels::Paint(dest, width, color);
    }

private:
    uchar* bits;
    qsizetype stride;
    quint32 color;
};

// Fills the device rectangle `rect`, held to the target's clip, with a colour as SolidSink does.
void FillRect(const RasterTarget& target, const QRect& rect, quint32 premultiplied);

// A texture repeated from logical (0, 0) in both directions, one texel covering ratio x ratio
// device pixels: device pixel (x, y) shows the texel under its centre. An RGB32 texture is
// copied, a premultiplied ARGB32 one drawn over the pixels.
class TextureSink : public SpanSink {
public:
    // `texture` must outlive the sink; the context keeps what the sink prepares.
    TextureSink(const RasterTarget& target, const QImage& texture, RasterContext& context);
    void Row(int y, std::span<const Span> spans) override;
    bool Opaque() const { return opaque; }

private:
    int TexelRow(int y)
    {
        // The next row is the next texel row, without a division.
        if (!whole || lastTexelRow < 0 || y != lastRow + 1)
            lastTexelRow = FirstTexelRow(y);
        else if (++lastTexelRow == textureHeight)
            lastTexelRow = 0;
        lastRow = y;
        return lastTexelRow;
    }
    int FirstTexelRow(int y) const;

    uchar* bits;
    qsizetype stride;
    // QImage's pixel accessors are calls and check for sharing; the pixels are taken once.
    const uchar* textureBits;
    qsizetype textureStride;
    int textureWidth, textureHeight;
    DeviceMap map;
    bool whole;  // ratio 1 on a whole-pixel offset: a texel a device pixel, in step with it
    bool opaque;
    // The last row handed and its texel row: rows mostly come one after another.
    int lastRow = 0, lastTexelRow = -1;
    // The texture laid out on the device (RasterContext::DeviceTexture), when it is made.
    const uchar* deviceBits = nullptr;
    qsizetype deviceStride = 0;
    // Otherwise, at a ratio other than 1 or on a fractional offset, the texel column of each
    // device column from `firstColumn` on.
    const int* columns = nullptr;
    int firstColumn = 0;
    bool stream;
};

// An opaque rectangle beneath what another sink writes, written in the same pass: on each
// row the rectangle's pixels that the spans leave uncovered, or, beneath a sink that draws
// over, the whole row of it first. The sink must be handed every row of the rectangle.
class FaceSink : public SpanSink {
public:
    FaceSink(const RasterTarget& target, const QRect& face, quint32 opaque, SpanSink& above, bool aboveOpaque);
    void Row(int y, std::span<const Span> spans) override;

private:
    uchar* bits;
    qsizetype stride;
    QRect face;  // held to the target's clip
    quint32 color;
    SpanSink& above;
    bool aboveOpaque;
    bool stream;
};
