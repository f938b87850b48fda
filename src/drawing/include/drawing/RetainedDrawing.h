// The drawing a surface keeps on its window's backing store, so that a repaint renders, and
// sends to the screen, only the pixels where the new picture may differ from the one the
// store shows. The store (Qt's off-screen picture of the window) keeps every pixel that a
// paint does not write.
//
// A repaint records its drawing first (Record): the queued calls (raster/Queue.h) tell,
// against the last drawing presented, which device pixels may change, and those, in
// logical pixels, are what to repaint. The paint that follows presents the recording
// (Present): rendered on the paint's clip when the paint lands on the store as it was
// recorded for; recorded again for the paint where it lands otherwise on the store; drawn
// in full, and kept no record of, where it lands on another device (a grab). What a paint
// leaves showing an older picture (a partial expose next to a changed texture file) is
// kept, handed back as the logical pixels to update once, and joins the next repaint.
//
// It hands back regions and asks nothing of a widget; logical regions are from the
// surface's logical (0, 0).
#pragma once

#include "drawing/DeviceContext.h"

#include "raster/Target.h"

#include <QRegion>

#include <functional>
#include <memory>

class QPaintDevice;
class RasterContext;
class RasterQueue;

class RetainedDrawing {
public:
    // One paint's drawing calls, made into the device context it is handed.
    using Drawing = std::function<void(DeviceContext&)>;

    RetainedDrawing();
    ~RetainedDrawing();
    RetainedDrawing(const RetainedDrawing&) = delete;
    RetainedDrawing& operator=(const RetainedDrawing&) = delete;

    // Records `draw` for a surface `size` logical pixels large on a store of `ratio` device
    // pixels per logical pixel, its logical (0, 0) at `offset` device pixels. Returns the
    // logical pixels to repaint now for the store to show it.
    QRegion Record(QSize size, double ratio, QPointF offset, const Drawing& draw);
    // Ends the repaint that Record asked for. A recording that no paint presented (nothing
    // to repaint, or a window not exposed) is taken as shown with none of its pixels rendered;
    // returns the logical pixels still to update.
    QRegion FinishRepaint();

    // Presents the drawing on the paint in progress on `device`, of which `store` holds
    // the pixels this drawing keeps; `draw` makes the calls where none are recorded for this
    // paint. Returns the logical pixels still to update.
    QRegion Present(QPaintDevice& device, const QPaintDevice* store, const Drawing& draw);

private:
    std::unique_ptr<RasterQueue> RecordFor(const DeviceMap& map, const QRect& area, const Drawing& draw);
    // The device pixels where `next` may differ from the last drawing shown.
    QRegion Difference(const RasterQueue& next) const;
    // The device pixels to render for the store to show `next`: where it differs from the
    // last drawing shown, and where the store may not show that one yet.
    QRegion Unshown(const RasterQueue& next, const QRegion& difference) const;
    // `next`, which differs from the last drawing shown at `difference`, now shows on the
    // store at the device pixels `rendered`; returns the logical pixels still to update.
    QRegion Show(std::unique_ptr<RasterQueue> next, const QRegion& difference, const QRegion& rendered);

    // Declared first, so that it outlives the queues made with it.
    std::unique_ptr<RasterContext> ownContext;
    // What the store shows: the last drawing rendered there, and the device pixels that
    // may not show it yet.
    std::unique_ptr<RasterQueue> shown;
    QRegion stale;
    // Record's drawing until a paint presents it, and where it differs from `shown`.
    std::unique_ptr<RasterQueue> recorded;
    QRegion recordedDifference;
};

// The logical pixels, from a surface's logical (0, 0) that `map` places on the device, that
// cover the device pixels `device` wherever Qt puts their edges.
QRegion LogicalCover(const QRegion& device, const DeviceMap& map);
