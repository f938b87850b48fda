// Stands in for a window system's device context: the target that one paint of a control
// draws into, shared by the control's own face painting and by the drawing objects made
// during that paint. Its pixels are the raster's (raster/Queue.h): the calls are queued, and
// rendered when the paint ends, with the drawing session's raster context. A context is
// opened on the paint in progress on a device, where it renders its queue when it is
// destroyed; on a queue that its holder renders (RetainedRecording.h); or on nothing.
// Left out: every drawing call but a solid rectangle fill, selection of objects into the
// context, and mapping modes.
#pragma once

#include <cstdint>
#include <memory>

class DevicePaint;
class QPaintDevice;
class RasterContext;
class RasterQueue;

class DeviceContext {
public:
    // On the paint in progress on `device`, rendered there when the context is destroyed;
    // with the drawing session's raster context, or one of its own outside a session.
    explicit DeviceContext(QPaintDevice& device);
    // Into `queue`, which its holder renders.
    explicit DeviceContext(RasterQueue& queue);
    // Into nothing: every call does nothing.
    DeviceContext();
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Fills the pixels left <= x < right, top <= y < bottom with an opaque 0xRRGGBB colour; on
    // a scaled device, the device pixels between those edges each rounded to the nearest
    // device pixel boundary, as Qt places widgets. Edges beyond coordinateLimit are held to it.
    void FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb);

    // The queue the drawing calls go into; null when the device cannot be painted on, and
    // for a context into nothing.
    RasterQueue* Queue() { return queue; }

private:
    std::unique_ptr<RasterContext> ownContext;
    std::unique_ptr<DevicePaint> paint;
    std::unique_ptr<RasterQueue> ownQueue;
    RasterQueue* queue = nullptr;
};

using HDC = DeviceContext*;
