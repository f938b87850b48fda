// What spans become: span sinks that write a scan converter's spans, or a line walker's,
// into a target's pixels through its stores (Pixels_p.h). Colours are 0xAARRGGBB,
// premultiplied where the sink says so.
#pragma once

#include "Context_p.h"
#include "Pixels_p.h"
#include "Scan_p.h"
#include "Texels_p.h"

#include <variant>

// A colour: filled where opaque, drawn over the pixels where translucent.
class SolidSink final : public SpanSink {
public:
    SolidSink(const RasterTarget& target, quint32 premultiplied);
    void Row(int y, std::span<const Span> spans) override;
    void Block(int x, int y, int width, int height) override
    {
        assert(target.clip.contains(QRect(x, y, width, height)) || width <= 0 || height <= 0);
        quint32* dest = reinterpret_cast<quint32*>(bits + y * stride) + x;
        const qsizetype step = stride / qsizetype(sizeof(quint32));
        if (width == 1 && (color >> 24) == 255) {
            // A column, as most of a steep line's runs are: one store a row.
            for (int r = 0; r < height; ++r, dest += step)
                *dest = color;
            return;
        }
        for (int r = 0; r < height; ++r, dest += step)
            pixels::Blend(stores, dest, width, color);
    }

private:
    const RasterTarget& target;
    uchar* bits;
    qsizetype stride;
    quint32 color;
    pixels::Stores stores;
};

// Fills the device rectangle `rect`, held to the target's clip, as SolidSink does.
void FillDeviceRect(const RasterTarget& target, const QRect& rect, quint32 premultiplied);

// A texture repeated from logical (0, 0) in both directions, one texel covering ratio x ratio
// device pixels: device pixel (x, y) shows the texel under its centre. An RGB32 texture is
// copied, a premultiplied ARGB32 one drawn over the pixels. Its texels come from the source
// RasterTuning forces, or else from the one that costs least for this texture on this map
// (Sinks.cpp); every source draws the same pixels, so the choice is only one of speed.
class TextureSink final : public SpanSink {
public:
    // `texture` must outlive the sink; the context keeps what the sink prepares.
    TextureSink(const RasterTarget& target, const QImage& texture, RasterContextPrivate& context);
    void Row(int y, std::span<const Span> spans) override;
    bool IsOpaque() const { return opaque; }
    TexelSource Source() const { return texelSource; }

private:
    template <class From>
    void Put(const From& from, quint32* dest, int ty, std::span<const Span> spans) const;
    int TexelRow(int y)
    {
        // The same row again for each span a face cuts it into; the next row is the next
        // texel row, without a division.
        if (lastTexelRow >= 0 && y == lastRow)
            return lastTexelRow;
        if (!whole || lastTexelRow < 0 || y != lastRow + 1)
            lastTexelRow = FirstTexelRow(y);
        else if (++lastTexelRow == textureHeight)
            lastTexelRow = 0;
        lastRow = y;
        return lastTexelRow;
    }
    int FirstTexelRow(int y) const;

    const RasterTarget& target;
    uchar* bits;
    qsizetype stride;
    int textureHeight;
    DeviceMap map;
    bool whole; // ratio 1 on a whole-pixel offset: a texel a device pixel, in step with it
    bool opaque;
    pixels::Stores stores;
    TexelSource texelSource = TexelSource::Automatic;
    // A repeat placed on the device is a texture with rows of its own.
    std::variant<texels::Repeating, texels::Placement, texels::Gather> source;
    // The last row handed and its texel row: rows mostly come one after another.
    int lastRow = 0, lastTexelRow = -1;
};

// An opaque rectangle beneath what another sink writes, written in the same pass: on each
// row the rectangle's pixels that the spans leave uncovered, or, beneath a sink that draws
// over, the whole row of it first. The sink must be handed every row of the rectangle.
class FaceSink final : public SpanSink {
public:
    FaceSink(const RasterTarget& target, const QRect& face, quint32 opaque, SpanSink& above, bool aboveOpaque);
    ~FaceSink() override;
    void Row(int y, std::span<const Span> spans) override;

private:
    uchar* bits;
    qsizetype stride;
    QRect face; // held to the target's clip
    quint32 color;
    SpanSink& above;
    bool aboveOpaque;
    pixels::Stores stores;
    int faceRows = 0; // handed so far, for the check that every one is
};
