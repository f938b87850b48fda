// What a raster context (raster/Context.h) keeps, as the raster's own code reads it: its
// tuning, scratch space for scanning, and what texture fills prepare.
#pragma once

#include "Scan_p.h"

#include "raster/Context.h"
#include "raster/DeviceMap.h"
#include "raster/Tuning.h"

#include <QImage>

#include <vector>

class RasterContextPrivate {
public:
    explicit RasterContextPrivate(const RasterTuning& tuning)
        : tuning(tuning)
    {
    }
    static RasterContextPrivate& Of(RasterContext& context) { return *context.d; }

    RasterTuning tuning;
    ScanScratch scan;

    // The texture's rows placed on the device: in column x, for 0 <= x < width, the texel
    // that device column shows under `map`, so that a span is one copy rather than one per
    // repeat or a fetch per pixel. Null when it would take more than tuning.placementBytes.
    const QImage* TexelPlacement(const QImage& texture, const DeviceMap& map, int width);

    // One repeat of the texture placed on the device, or as many as make tuning.narrowTexels
    // columns, when `map` puts a whole number of device pixels in each and they repeat
    // exactly: device column x, for 0 <= x < width, shows the texel in column x modulo the
    // period's width. Null when they do not, or a repeat is wider than half of `width`.
    const QImage* DevicePeriod(const QImage& texture, const DeviceMap& map, int width);

    // For each device column from `left` on, `width` of them, the texture column under its
    // centre, for a texture `textureWidth` texels wide tiled from logical 0 under `map`.
    const int* TexelColumns(const DeviceMap& map, int textureWidth, int left, int width);

    // Room for `pixels` gathered texels.
    quint32* GatherScratch(int pixels);

private:
    QImage placement;
    struct PlacementKey {
        qint64 texture = 0;
        DeviceMap map;
        int width = 0;
        bool operator==(const PlacementKey&) const = default;
    } placementKey;

    QImage period;
    PlacementKey periodKey;

    std::vector<int> columns;
    struct ColumnsKey {
        DeviceMap map;
        int textureWidth = 0, left = 0, width = 0;
        bool operator==(const ColumnsKey&) const = default;
    } columnsKey;

    std::vector<quint32> gathered;
};
