// Stands in for a window system's device context: the target that one paint of a control
// draws into, shared by the control's own face painting and by the drawing objects made
// during that paint. Drawing is the raster's (raster/Queue.h), queued and made at the end
// of the paint, with the drawing session's raster context. A context opened on a paint
// in progress holds one painter open on the paint device, to learn where the paint lands:
// on which image, at which device pixel ratio and offset, through which clip. A context
// may instead be made for a surface before its paint begins, so that where its drawing
// differs from the last one is known before any pixel is drawn; it is then made on that
// paint. When the device is not a 32-bit image (another format, a pixmap), the raster
// draws into a 32-bit scratch image that the painter then draws once.
// Left out: every drawing call but a solid rectangle fill, selection of objects into the
// context, and mapping modes.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>

class QPaintDevice;
class QPainter;
class RasterContext;
class RasterQueue;
struct DeviceMap;

class DeviceContext {
public:
    // On the paint in progress on `device`, made when the context is destroyed; with the
    // drawing session's raster context, or one of its own outside a session.
    explicit DeviceContext(QPaintDevice& device);
    // With `context`, which keeps what the raster prepares from one paint to the next.
    DeviceContext(QPaintDevice& device, RasterContext& context);
    // For a surface `size` logical pixels large on a device of `ratio` device pixels per
    // logical pixel, its logical (0, 0) at `offset` device pixels; made by MakeOn.
    DeviceContext(QSize size, double ratio, QPointF offset);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Fills the pixels left <= x < right, top <= y < bottom with an opaque 0xRRGGBB colour; on
    // a scaled device, the device pixels between those edges each rounded to the nearest
    // device pixel boundary, as Qt places widgets.
    void FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb);

    // Where the drawing goes; null when the device cannot be painted on.
    RasterQueue* Raster() { return queue.get(); }

    // Makes the drawing of a context opened on a paint now, rather than when it is destroyed.
    void Make();
    // Makes the drawing of a context made for a surface on the paint in progress on
    // `device`, within that paint's clip. False, with nothing made, when the paint lands
    // elsewhere than the surface, or not straight on a 32-bit image.
    bool MakeOn(QPaintDevice& device);
    // The device pixels the drawing was made on, and the device that holds them (a
    // widget's is its window's backing store); empty and null until it is made.
    const QRegion& Made() const { return made; }
    const QPaintDevice* MadeOn() const { return madeOn; }

    // The device pixels where this drawing may differ from `last`'s, within the surface:
    // all of them unless both lie on it alike.
    QRegion Damage(const DeviceContext& last) const;
    // The surface's device pixels.
    QRect Area() const;
    // The logical pixels, from the surface's logical (0, 0), that cover the device pixels
    // `device` wherever Qt puts their edges.
    QRegion Cover(const QRegion& device) const;

private:
    // Begins the painter on `device`; false when the device cannot be painted on.
    bool Open(QPaintDevice& device, DeviceMap& map);

    std::unique_ptr<RasterContext> ownContext;
    std::unique_ptr<QPainter> painter;
    // Where the open paint's pixels are: an image, the device's own or a scratch image
    // laid over `scratchArea` of it, and the device pixels it may write.
    QPaintDevice* paintDevice = nullptr;
    QImage* target = nullptr;
    QImage scratch;
    QRect scratchArea;
    QRegion clip;
    std::unique_ptr<RasterQueue> queue;
    QRegion made;
    const QPaintDevice* madeOn = nullptr;
};

using HDC = DeviceContext*;
