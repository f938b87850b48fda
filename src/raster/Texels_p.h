// Texel sources: where a texture fill takes the texels of a span from. A source hands the
// texels of device pixels x <= c < x + width, on a row that shows texel row `ty`, as runs of
// pixels contiguous in memory, in order, to put(texels, count); what a run becomes is the
// store's business (Sinks_p.h).
#pragma once

#include <QImage>

#include <algorithm>

namespace texels {

// Rows whose columns repeat across the device, a run for each repeat across the span, where
// device column x shows column x - dx: the texture's own rows at ratio 1 on whole pixels
// (TexelSource::OwnRows), or one repeat placed on the device (TexelSource::Period).
class Repeating {
public:
    Repeating(const QImage& texture, int dx)
        : bits(texture.constBits())
        , stride(texture.bytesPerLine())
        , width(texture.width())
        , dx(dx)
    {
    }

    template <class Put>
    void Runs(int ty, int x, int count, Put&& put) const
    {
        const auto* row = reinterpret_cast<const quint32*>(bits + ty * stride);
        int texel = (x - dx) % width;
        if (texel < 0)
            texel += width;
        while (count > 0) {
            const int run = std::min(width - texel, count);
            put(row + texel, run);
            count -= run;
            texel = 0;
        }
    }

private:
    const uchar* bits;
    qsizetype stride;
    int width, dx;
};

// The texture's rows placed on the device (RasterContextPrivate::TexelPlacement): column x
// holds the texel device column x shows, so that a span is one run.
class Placement {
public:
    explicit Placement(const QImage& placement)
        : bits(placement.constBits())
        , stride(placement.bytesPerLine())
    {
    }

    template <class Put>
    void Runs(int ty, int x, int count, Put&& put) const
    {
        put(reinterpret_cast<const quint32*>(bits + ty * stride) + x, count);
    }

private:
    const uchar* bits;
    qsizetype stride;
};

// Each device column's texel looked up in turn (RasterContextPrivate::TexelColumns), into a
// scratch run short enough to stay in the nearest cache.
class Gather {
public:
    Gather(const QImage& texture, const int* columns, int firstColumn, quint32* scratch)
        : bits(texture.constBits())
        , stride(texture.bytesPerLine())
        , columns(columns)
        , firstColumn(firstColumn)
        , scratch(scratch)
    {
    }

    static constexpr int scratchPixels = 256;

    template <class Put>
    void Runs(int ty, int x, int count, Put&& put) const
    {
        const auto* row = reinterpret_cast<const quint32*>(bits + ty * stride);
        const int* texel = columns + (x - firstColumn);
        while (count > 0) {
            const int run = std::min(count, scratchPixels);
            for (int i = 0; i < run; ++i)
                scratch[i] = row[texel[i]];
            put(scratch, run);
            texel += run;
            count -= run;
        }
    }

private:
    const uchar* bits;
    qsizetype stride;
    const int* columns;
    int firstColumn;
    quint32* scratch;
};

} // namespace texels
