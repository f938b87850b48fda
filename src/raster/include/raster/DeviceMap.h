// How logical coordinates fall on device pixels: the one place where logical and device
// pixels are turned into each other, for the raster, the drawing layer and, through it, the
// class library's panel. A surface's logical (0, 0) lies at a device offset, and each logical
// pixel is `ratio` device pixels wide.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <cmath>

// The most device pixels per logical pixel a map takes: sixteen times what today's densest
// screens have, and as far as the raster's device arithmetic is exact (deviceLimit).
inline constexpr double ratioLimit = 16;

// Device pixels of a logical point: device = logical × ratio + offset. The offset is kept as
// whole device pixels (`origin`) and the fraction left over, and the raster works relative to
// the origin: at ratio 1 on a whole-pixel offset its arithmetic is then the logical one, and
// so are its pixels.
struct DeviceMap {
    double ratio = 1; // device pixels per logical pixel, > 0 and at most ratioLimit
    QPoint origin;    // the whole device pixels of the offset
    QPointF fraction; // the rest of the offset, in device pixels, each in [0, 1)

    // Relative to the origin, in device pixels.
    double X(double x) const { return x * ratio + fraction.x(); }
    double Y(double y) const { return y * ratio + fraction.y(); }
    // The logical coordinates of device ones relative to the origin: X and Y undone.
    double LogicalX(double x) const { return (x - fraction.x()) / ratio; }
    double LogicalY(double y) const { return (y - fraction.y()) / ratio; }
    // Where logical (0, 0) lies, in device pixels.
    QPointF Offset() const { return QPointF(origin) + fraction; }
    // A pen `width` logical pixels wide, in whole device pixels: at least one.
    int Thickness(double width) const { return std::max(1, int(std::lround(width * ratio))); }

    // The device pixel boundary nearest to device place v, halves up: where Qt puts a
    // widget's edges on the device, and QPainter a filled rectangle's.
    static int NearestBoundary(double v) { return int(std::floor(v + 0.5)); }

    // The device pixels of a surface `size` logical pixels large: its edges where Qt puts a
    // widget's, each on its NearestBoundary.
    QRect Area(QSize size) const;
    // The fewest logical pixels that cover the device pixels `device`, their edges placed as
    // Area places a surface's.
    QRegion Cover(const QRegion& device) const;
    // The same map on an image whose pixel (0, 0) is this one's `corner`.
    DeviceMap From(QPoint corner) const { return {ratio, origin - corner, fraction}; }

    bool operator==(const DeviceMap&) const = default;
};

// The map whose offset is `offset` device pixels, split as DeviceMap keeps it. A ratio beyond
// (0, ratioLimit] stops a debug build; a release build holds it to ratioLimit, or to 1 where
// it is not above 0.
DeviceMap MakeDeviceMap(double ratio, QPointF offset);

// The map of a surface that lies `place` logical pixels into a store of `ratio` device pixels
// per logical pixel, as a widget lies in its window's backing store.
DeviceMap DeviceMapOfPlace(double ratio, QPoint place);
