#include "drawing/RetainedDrawing.h"

#include "DevicePaint.h"
#include "drawing/Session.h"

#include "raster/Queue.h"

#include <cmath>

RetainedDrawing::RetainedDrawing() = default;
RetainedDrawing::~RetainedDrawing() = default;

QRegion RetainedDrawing::Record(QSize size, double ratio, QPointF offset, const Drawing& draw)
{
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    recorded = RecordFor(map, DeviceArea(size, map), draw);
    recordedDifference = Difference(*recorded);
    return LogicalCover(Unshown(*recorded, recordedDifference), map);
}

QRegion RetainedDrawing::FinishRepaint()
{
    if (!recorded)
        return {};
    return Show(std::move(recorded), std::exchange(recordedDifference, {}), {});
}

QRegion RetainedDrawing::Present(QPaintDevice& device, const QPaintDevice* store, const Drawing& draw)
{
    std::unique_ptr<RasterQueue> next = std::move(recorded);
    QRegion difference = std::exchange(recordedDifference, {});
    DevicePaint paint(device);
    if (!paint.IsOpen())
        return {};
    if (paint.Landing() != store || !paint.IsDirect()) {
        // A grab, or a store of another format, whose pixels go through a scratch image on
        // the device map of that paint alone: drawn in full, for this paint only.
        const std::unique_ptr<RasterQueue> queue = RecordFor(paint.Map(), paint.Area(), draw);
        paint.Render(*queue);
        if (paint.Landing() == store) {
            // What the store shows is no longer known: the next repaint renders it all.
            shown.reset();
            stale = QRegion();
        }
        return {};
    }
    const bool recordedHere = !next || next->Map() != paint.Map();
    if (recordedHere)
        next = RecordFor(paint.Map(), paint.Area(), draw);
    const QRegion rendered = paint.Render(*next);
    // A paint that rendered the whole area leaves nothing older showing, whatever differed.
    if (recordedHere)
        difference = QRegion(next->Area()).subtracted(rendered).isEmpty() ? QRegion() : Difference(*next);
    return Show(std::move(next), difference, rendered);
}

std::unique_ptr<RasterQueue> RetainedDrawing::RecordFor(const DeviceMap& map, const QRect& area, const Drawing& draw)
{
    auto queue = std::make_unique<RasterQueue>(map, area, SessionOrOwnRasterContext(ownContext));
    DeviceContext dc(*queue);
    draw(dc);
    return queue;
}

QRegion RetainedDrawing::Difference(const RasterQueue& next) const
{
    return shown ? next.Damage(*shown) : QRegion(next.Area());
}

QRegion RetainedDrawing::Unshown(const RasterQueue& next, const QRegion& difference) const
{
    return stale.united(difference).intersected(next.Area());
}

QRegion RetainedDrawing::Show(std::unique_ptr<RasterQueue> next, const QRegion& difference, const QRegion& rendered)
{
    stale = Unshown(*next, difference).subtracted(rendered);
    shown = std::move(next);
    // What a paint the window system asked for left showing an older picture, as where a
    // changed texture file lies outside it, is painted next; once, unless it changes again.
    if (difference.isEmpty() || stale.isEmpty())
        return {};
    return LogicalCover(stale, shown->Map());
}

QRegion LogicalCover(const QRegion& device, const DeviceMap& map)
{
    const QPointF offset = QPointF(map.origin) + map.fraction;
    // Outward by a hair more, lest a quotient rounded onto a whole number hide a pixel.
    constexpr double hair = 1e-9;
    auto low = [&](int v, double from) { return int(std::floor((v - from) / map.ratio - hair)); };
    auto high = [&](int v, double from) { return int(std::ceil((v - from) / map.ratio + hair)); };
    QRegion logical;
    for (const QRect& r : device) {
        const int left = low(r.left(), offset.x()), top = low(r.top(), offset.y());
        logical += QRect(left, top, high(r.right() + 1, offset.x()) - left, high(r.bottom() + 1, offset.y()) - top);
    }
    return logical;
}
