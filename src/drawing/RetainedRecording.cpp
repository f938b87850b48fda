#include "drawing/RetainedRecording.h"

#include "DevicePaint.h"
#include "drawing/Session.h"

#include "raster/Context.h"
#include "raster/Queue.h"

RetainedRecording::RetainedRecording() = default;
RetainedRecording::~RetainedRecording() = default;

DeviceContext& RetainedRecording::BeginRecord(QSize size, double ratio, QPoint place)
{
    const DeviceMap map = DeviceMapOfPlace(ratio, place);
    return Open(map, map.Area(size));
}

QRegion RetainedRecording::EndRecord()
{
    context.reset();
    recorded = std::move(opened);
    recordedDamage = Damage(*recorded);
    return recorded->Map().Cover(DamagedOrStale(*recorded, recordedDamage));
}

QRegion RetainedRecording::FinishRepaint()
{
    if (!recorded)
        return {};
    return Show(std::move(recorded), std::exchange(recordedDamage, {}), {});
}

DeviceContext* RetainedRecording::BeginPresent(QPaintDevice& device, const QPaintDevice* store)
{
    presented = std::move(recorded);
    presentedDamage = std::exchange(recordedDamage, {});
    presentStore = store;
    paint = std::make_unique<DevicePaint>(device);
    recordedForPaint =
        paint->IsOpen() && (paint->Landing() != store || !paint->IsDirect() || !presented || presented->Map() != paint->Map());
    return recordedForPaint ? &Open(paint->Map(), paint->Area()) : nullptr;
}

QRegion RetainedRecording::EndPresent()
{
    context.reset();
    // The paint closes on return, once what it shows is known.
    const std::unique_ptr<DevicePaint> ending = std::move(paint);
    std::unique_ptr<RasterQueue> next = recordedForPaint ? std::move(opened) : std::move(presented);
    presented.reset();
    QRegion damage = std::exchange(presentedDamage, {});
    if (!ending->IsOpen())
        return {};
    if (ending->Landing() != presentStore || !ending->IsDirect()) {
        // A grab, or a store of another format, whose pixels go through a scratch image on
        // the device map of that paint alone: drawn in full, for this paint only.
        ending->Render(*next);
        if (ending->Landing() == presentStore) {
            // What the store shows is no longer known: the next repaint renders it all.
            shown.reset();
            stale = QRegion();
        }
        return {};
    }
    const QRegion rendered = ending->Render(*next);
    // A paint that rendered the whole area leaves nothing older showing, whatever differed.
    if (recordedForPaint)
        damage = QRegion(next->Area()).subtracted(rendered).isEmpty() ? QRegion() : Damage(*next);
    return Show(std::move(next), damage, rendered);
}

DeviceContext& RetainedRecording::Open(const DeviceMap& map, const QRect& area)
{
    Q_ASSERT(!opened && !context);
    opened = std::make_unique<RasterQueue>(map, area, SessionOrOwnRasterContext(ownContext));
    return context.emplace(*opened);
}

QRegion RetainedRecording::Damage(const RasterQueue& next) const
{
    return shown ? next.Damage(*shown) : QRegion(next.Area());
}

QRegion RetainedRecording::DamagedOrStale(const RasterQueue& next, const QRegion& damage) const
{
    return stale.united(damage).intersected(next.Area());
}

QRegion RetainedRecording::Show(std::unique_ptr<RasterQueue> next, const QRegion& damage, const QRegion& rendered)
{
    stale = DamagedOrStale(*next, damage).subtracted(rendered);
    shown = std::move(next);
    // What a paint the window system asked for left showing an older picture, as where a
    // changed texture file lies outside it, is painted next; once, unless it changes again.
    if (damage.isEmpty() || stale.isEmpty())
        return {};
    return shown->Map().Cover(stale);
}
