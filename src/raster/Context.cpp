#include "Context_p.h"

#include <cmath>

namespace {

// The texel column under device column x's centre, for a texture `textureWidth` wide tiled
// from logical 0.
int TexelColumn(const DeviceMap& map, int textureWidth, int x)
{
    const int texel = int(std::floor(map.LogicalX(x - map.origin.x() + 0.5))) % textureWidth;
    return texel < 0 ? texel + textureWidth : texel;
}

} // namespace

RasterContext::RasterContext(const RasterTuning& tuning)
    : d(std::make_unique<RasterContextPrivate>(tuning))
{
}

RasterContext::~RasterContext() = default;
RasterContext::RasterContext(RasterContext&&) noexcept = default;
RasterContext& RasterContext::operator=(RasterContext&&) noexcept = default;

const RasterTuning& RasterContext::Tuning() const
{
    return d->tuning;
}

const QImage* RasterContextPrivate::TexelPlacement(const QImage& texture, const DeviceMap& map, int width)
{
    // A cache line wider than the rows it serves: rows as long as the target's would lie the
    // same distance from the target rows they are copied to, modulo 4 KiB, wherever the
    // texture's height times the row length is a multiple of it; at some distances copies
    // crawl (RasterTuning::copyGuard). Padded, only one row in 64 is at such a distance.
    constexpr int pad = 16;
    if (qsizetype(width + pad) * texture.height() * 4 > tuning.placementBytes)
        return nullptr;
    const PlacementKey key{texture.cacheKey(), map, width};
    if (placement.isNull() || !(key == placementKey)) {
        placement = QImage(width + pad, texture.height(), texture.format());
        if (placement.isNull())
            return nullptr;
        const int* texels = TexelColumns(map, texture.width(), 0, width);
        for (int y = 0; y < texture.height(); ++y) {
            const auto* source = reinterpret_cast<const quint32*>(texture.constScanLine(y));
            auto* dest = reinterpret_cast<quint32*>(placement.scanLine(y));
            for (int x = 0; x < width; ++x)
                dest[x] = source[texels[x]];
        }
        placementKey = key;
    }
    return &placement;
}

const QImage* RasterContextPrivate::DevicePeriod(const QImage& texture, const DeviceMap& map, int width)
{
    const double repeat = texture.width() * map.ratio;
    const int whole = int(std::lround(repeat));
    if (whole != repeat || whole <= 0 || whole > width / 2)
        return nullptr;
    // At least as many columns as a narrow texture is widened to, so that no run is shorter.
    const int narrow = tuning.narrowTexels;
    const int columns = whole * ((narrow + whole - 1) / whole);
    if (qsizetype(columns) * texture.height() * 4 > tuning.placementBytes)
        return nullptr;
    const PlacementKey key{texture.cacheKey(), map, width};
    if (!(key == periodKey)) {
        // Kept null for this key when the texels do not repeat exactly, as the rounding of
        // each column's centre may not.
        periodKey = key;
        period = QImage();
        const int* texels = TexelColumns(map, texture.width(), 0, width);
        for (int x = whole; x < width; ++x)
            if (texels[x] != texels[x % whole])
                return nullptr;
        period = QImage(columns, texture.height(), texture.format());
        for (int y = 0; y < period.height(); ++y) {
            const auto* source = reinterpret_cast<const quint32*>(texture.constScanLine(y));
            auto* dest = reinterpret_cast<quint32*>(period.scanLine(y));
            for (int x = 0; x < columns; ++x)
                dest[x] = source[texels[x % whole]];
        }
    }
    return period.isNull() ? nullptr : &period;
}

const int* RasterContextPrivate::TexelColumns(const DeviceMap& map, int textureWidth, int left, int width)
{
    const ColumnsKey key{map, textureWidth, left, width};
    if (!(key == columnsKey)) {
        columns.resize(size_t(width));
        for (int i = 0; i < width; ++i)
            columns[size_t(i)] = TexelColumn(map, textureWidth, left + i);
        columnsKey = key;
    }
    return columns.data();
}

quint32* RasterContextPrivate::GatherScratch(int pixels)
{
    if (gathered.size() < size_t(pixels))
        gathered.resize(size_t(pixels));
    return gathered.data();
}
