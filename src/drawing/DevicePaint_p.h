// The paint in progress on a device, as the raster sees it: one painter held open on the
// device to learn where the paint lands (on which image, at which device pixel ratio and
// offset, through which clip). When the device is not a 32-bit image (another format, a
// pixmap), the raster renders into a 32-bit scratch image over the clip, which the painter
// draws once, when the paint ends.
#pragma once

#include "raster/DeviceMap.h"

#include <QImage>
#include <QRegion>

#include <memory>

class QPaintDevice;
class QPainter;
class RasterQueue;

class DevicePaint {
public:
    explicit DevicePaint(QPaintDevice& device);
    ~DevicePaint();
    DevicePaint(const DevicePaint&) = delete;
    DevicePaint& operator=(const DevicePaint&) = delete;

    // Whether the device can be painted on; nothing else holds when it cannot.
    bool IsOpen() const { return target != nullptr; }
    // Whether the pixels land straight on the device's own image, not through a scratch one.
    bool IsDirect() const { return scratch.isNull(); }
    // Where logical pixels fall on the image the raster writes.
    const DeviceMap& Map() const { return map; }
    // The device pixels of the device's logical area, within that image.
    const QRect& Area() const { return area; }
    // The device that holds the pixels: a widget's is its window's backing store.
    const QPaintDevice* Landing() const { return landing; }

    // Renders `queue` within the paint's clip; the device pixels it rendered, on Landing().
    QRegion Render(const RasterQueue& queue);

private:
    std::unique_ptr<QPainter> painter;
    DeviceMap map;
    QRect area;
    QPaintDevice* landing = nullptr;
    QImage* target = nullptr;
    QImage scratch;
    QRect scratchArea;
    QRegion clip;
};
