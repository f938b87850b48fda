// Stands in for a window system's device context: the target that one paint of a control
// draws into, shared by the control's own face painting and by the drawing objects made
// during that paint. It holds one painter open on the paint device for the paint's
// duration. Left out: every drawing call but a solid rectangle fill, selection of objects
// into the context, and mapping modes.
#pragma once

#include <cstdint>
#include <memory>

class QPaintDevice;
class QPainter;

class DeviceContext {
public:
    explicit DeviceContext(QPaintDevice& device);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Fills the pixels left <= x < right, top <= y < bottom with an opaque 0xRRGGBB colour.
    void FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb);

    QPainter& Painter() { return *painter; }

private:
    std::unique_ptr<QPainter> painter;
};

using HDC = DeviceContext*;
