// What the raster keeps between one drawing call and the next: scratch space for scanning
// and what texture fills prepare. Whoever draws owns one (a panel keeps its own from paint
// to paint) and may drop it, and with it all the memory it holds.
#pragma once

#include "Scan.h"

#include <QImage>

#include <vector>

class RasterContext {
public:
    ScanScratch scan;

    // `texture` repeated side by side at least `width` pixels wide, so that a span is one
    // copy rather than one per repeat: with a narrow texture the copies' own cost dominates.
    // Null when it would take more than a few megabytes.
    const QImage* WideTexture(const QImage& texture, int width);

    // For each device column from `left` on, `width` of them, the texture column under its
    // centre, for a texture `textureWidth` texels wide tiled from logical 0 under `map`.
    const int* TexelColumns(const DeviceMap& map, int textureWidth, int left, int width);

private:
    QImage wide;
    qint64 wideKey = 0;

    std::vector<int> columns;
    struct ColumnsKey {
        DeviceMap map;
        int textureWidth = 0, left = 0, width = 0;
        bool operator==(const ColumnsKey&) const = default;
    } columnsKey;
};
