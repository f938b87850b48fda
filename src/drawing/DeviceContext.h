// Stands in for a window system's device context: the target that one paint of a control
// draws into, shared by the control's own face painting and by the drawing objects made
// during that paint. It holds one painter open on the paint device for the paint's
// duration. Drawing written straight into a plain image is queued and made band of rows
// by band at the next use of the painter or at the end of the paint, so that every band
// is drawn whole while it is in the processor's cache; a shape queued right after a solid
// fill takes it as its background, so that the two write each pixel once. The picture is
// as if drawn in order. Left out: every drawing call but a solid rectangle fill, selection of objects
// into the context, and mapping modes.
#pragma once

#include "Raster.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

class DeviceContext {
public:
    using Drawing = std::function<void(const SpanTarget& band)>;
    // Drawing that also makes the solid fill before it, given, within `band`.
    using DrawingOver = std::function<void(const SpanTarget& band, const SolidFill* beneath)>;

    explicit DeviceContext(QPaintDevice& device);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Fills the pixels left <= x < right, top <= y < bottom with an opaque 0xRRGGBB colour.
    void FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb);

    // Whether the painter writes plainly into an image (PlainImageTarget), and where.
    bool PlainTarget(SpanTarget& target);
    // Queues drawing for `target`, to be made on each band of its clip in turn.
    void Defer(const SpanTarget& target, Drawing drawing);
    // Queues drawing that takes a solid fill queued just before it over.
    void DeferOver(const SpanTarget& target, DrawingOver drawing);

    // The painter to draw with; the queued drawing is made first.
    QPainter& Painter();
    // The painter for its state alone: nothing may be drawn through it.
    QPainter& State() { return *painter; }

private:
    void MakeDeferred();

    std::unique_ptr<QPainter> painter;
    SpanTarget deferredTarget;
    std::vector<Drawing> deferred;
    // The last drawing queued, when it is a solid fill.
    std::optional<SolidFill> lastFill;
};

using HDC = DeviceContext*;
