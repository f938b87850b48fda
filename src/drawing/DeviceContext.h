// Stands in for a window system's device context: the target that one paint of a control
// draws into, shared by the control's own face painting and by the drawing objects made
// during that paint. It holds one painter open on the paint device for the paint's
// duration, to learn where the paint lands: on which image, at which device pixel ratio and
// offset, through which clip. Drawing is the raster's (raster/Queue.h), queued and made at
// the end of the paint, with the drawing session's raster context. When the device is not a
// 32-bit image (another format, a pixmap), the raster draws into a 32-bit scratch image that
// the painter then draws once.
// Left out: every drawing call but a solid rectangle fill, selection of objects into the
// context, and mapping modes.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

class QPaintDevice;
class QPainter;
class RasterContext;
class RasterQueue;

class DeviceContext {
public:
    // With the drawing session's raster context, or one of its own outside a session.
    explicit DeviceContext(QPaintDevice& device);
    // With `context`, which keeps what the raster prepares from one paint to the next.
    DeviceContext(QPaintDevice& device, RasterContext& context);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Fills the pixels left <= x < right, top <= y < bottom with an opaque 0xRRGGBB colour; on
    // a scaled device, the device pixels between those edges each rounded to the nearest
    // device pixel boundary, as Qt places widgets.
    void FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb);

    // Where the drawing goes; null when the device cannot be painted on.
    RasterQueue* Raster() { return queue.get(); }

private:
    void Open(QPaintDevice& device, RasterContext& context);

    std::unique_ptr<RasterContext> ownContext;
    std::unique_ptr<QPainter> painter;
    // The device's own pixels, or a scratch image laid over `scratchArea` of it.
    QImage scratch;
    QRect scratchArea;
    std::unique_ptr<RasterQueue> queue;
};

using HDC = DeviceContext*;
