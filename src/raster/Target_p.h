// Where raster drawing lands: 32-bit pixels, how logical coordinates fall on them, and which
// of them may be written; and the rules that put an edge on device pixels.
#pragma once

#include "raster/DeviceMap.h"
#include "raster/Tuning.h"

#include "geometry/Limit.h"

#include <QImage>

#include <algorithm>

// coordinateLimit on the device, at device pixel ratios up to ratioLimit (DeviceMap.h): row
// and column numbers within it fit an int many times over, and a scan's arithmetic in doubles
// stays exact to far less than a pixel.
inline constexpr double deviceLimit = ratioLimit * coordinateLimit;

// The pixels themselves, RGB32 or premultiplied ARGB32: all the sinks read of an image.
struct TargetPixels {
    uchar* bits = nullptr; // row 0, column 0
    qsizetype stride = 0;  // bytes from one row to the next
    QSize size;

    static TargetPixels Of(QImage& image) { return {image.bits(), image.bytesPerLine(), image.size()}; }
};

struct RasterTarget {
    TargetPixels pixels;
    DeviceMap map;
    QRect clip;                           // the device pixels that may be written, within the size
    const RasterTuning* tuning = nullptr; // how its runs are written
    // Whether long runs are written past the processor's caches: for a picture larger than
    // they are, whose lines would leave them before anything reads them again.
    bool stream = false;
};

// The first whole number k whose pixel centre k + 0.5 is at or past v, with v held to
// [low, high] first. Without a library call: this runs for every span of every row.
inline int PixelAt(double v, double low, double high)
{
    const double c = std::min(std::max(v - 0.5, low), high);
    const int t = int(c);
    return t + (c > t);
}

// The device pixel boundary nearest to v (DeviceMap::NearestBoundary), with v held to
// [low, high] first. It differs from PixelAt only where v lies on a pixel centre.
inline int EdgeAt(double v, double low, double high)
{
    return DeviceMap::NearestBoundary(std::min(std::max(v, low), high));
}
