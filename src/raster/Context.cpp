#include "Context.h"

#include <cmath>
#include <cstring>

const QImage* RasterContext::WideTexture(const QImage& texture, int width)
{
    constexpr qsizetype limit = 4 << 20;
    const int tw = texture.width();
    const int repeats = (width + tw - 1) / tw + 1;
    if (qsizetype(repeats) * tw * texture.height() * 4 > limit)
        return nullptr;
    if (wide.isNull() || wideKey != texture.cacheKey() || wide.width() < repeats * tw) {
        wide = QImage(repeats * tw, texture.height(), texture.format());
        if (wide.isNull())
            return nullptr;
        for (int y = 0; y < texture.height(); ++y) {
            const uchar* source = texture.constScanLine(y);
            uchar* dest = wide.scanLine(y);
            for (int r = 0; r < repeats; ++r)
                std::memcpy(dest + qsizetype(r) * tw * 4, source, size_t(tw) * 4);
        }
        wideKey = texture.cacheKey();
    }
    return &wide;
}

const int* RasterContext::TexelColumns(const DeviceMap& map, int textureWidth, int left, int width)
{
    const ColumnsKey key{map, textureWidth, left, width};
    if (!(key == columnsKey) || columns.size() != size_t(width)) {
        columns.resize(size_t(width));
        for (int i = 0; i < width; ++i) {
            const int texel = int(std::floor((left + i - map.origin.x() + 0.5 - map.fraction.x()) / map.ratio)) % textureWidth;
            columns[size_t(i)] = texel < 0 ? texel + textureWidth : texel;
        }
        columnsKey = key;
    }
    return columns.data();
}
