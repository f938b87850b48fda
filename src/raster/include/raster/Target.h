// Where raster drawing lands: a 32-bit image, how logical coordinates fall on its pixels,
// and which of its pixels may be written.
#pragma once

#include "raster/Tuning.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <cmath>

// Device pixels of a logical point: device = logical × ratio + offset. The offset is kept as
// whole device pixels (`origin`) and the fraction left over, and the raster works relative to
// the origin: at ratio 1 on a whole-pixel offset its arithmetic is then the logical one, and
// so are its pixels.
struct DeviceMap {
    double ratio = 1; // device pixels per logical pixel, > 0
    QPoint origin;    // the whole device pixels of the offset
    QPointF fraction; // the rest of the offset, in device pixels, each in [0, 1)

    // Relative to the origin, in device pixels.
    double X(double x) const { return x * ratio + fraction.x(); }
    double Y(double y) const { return y * ratio + fraction.y(); }
    // A pen `width` logical pixels wide, in whole device pixels: at least one.
    int Thickness(double width) const { return std::max(1, int(std::lround(width * ratio))); }

    bool operator==(const DeviceMap&) const = default;
};

// The device pixel offsets of `offset` split as DeviceMap keeps them.
DeviceMap MakeDeviceMap(double ratio, QPointF offset);

struct RasterTarget {
    QImage* image = nullptr; // RGB32 or premultiplied ARGB32
    DeviceMap map;
    QRect clip;                           // the device pixels that may be written, within the image
    const RasterTuning* tuning = nullptr; // how its runs are written
    // Whether long runs are written past the processor's caches: for a frame larger than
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

// The device pixel boundary nearest to v, halves up, with v held to [low, high] first: where
// Qt puts a widget's edges on the device, and QPainter a filled rectangle's. It differs from
// PixelAt only where v lies on a pixel centre.
inline int EdgeAt(double v, double low, double high)
{
    return int(std::floor(std::min(std::max(v, low), high) + 0.5));
}
