#include "drawing/RetainedRecording.h"

#include "DevicePaint_p.h"
#include "Session_p.h"

#include "raster/Context.h"
#include "raster/Queue.h"

#include <algorithm>

RetainedRecording::RetainedRecording() = default;
RetainedRecording::~RetainedRecording() = default;

DeviceContext& RetainedRecording::BeginRecord(QSize size, double ratio, QPoint place)
{
    if (!Admits("RetainedRecording::BeginRecord", {State::Idle, State::Recorded}))
        return nowhere;
    state = State::Recording;
    const DeviceMap map = DeviceMapOfPlace(ratio, place);
    return Open(map, map.Area(size));
}

QRegion RetainedRecording::EndRecord()
{
    if (!Admits("RetainedRecording::EndRecord", {State::Recording}))
        return {};
    state = State::Recorded;
    context.reset();
    nextDamage = Damage(*next);
    return next->Map().Cover(DamagedOrStale(*next, nextDamage));
}

QRegion RetainedRecording::FinishRepaint()
{
    if (!Admits("RetainedRecording::FinishRepaint", {State::Idle, State::Recorded}) || state == State::Idle)
        return {};
    state = State::Idle;
    return Show(std::move(next), std::exchange(nextDamage, {}), {});
}

DeviceContext* RetainedRecording::BeginPresent(QPaintDevice& device, const QPaintDevice* store)
{
    if (!Admits("RetainedRecording::BeginPresent", {State::Idle, State::Recorded}))
        return nullptr;
    presentStore = store;
    paint = std::make_unique<DevicePaint>(device);
    // A device that cannot be painted on is drawn nothing, whatever was recorded.
    const bool asRecorded =
        !paint->IsOpen() || (paint->Landing() == store && paint->IsDirect() && next && next->Map() == paint->Map());
    if (asRecorded) {
        state = State::Presenting;
        return nullptr;
    }
    state = State::RecordingForPaint;
    return &Open(paint->Map(), paint->Area());
}

QRegion RetainedRecording::EndPresent()
{
    if (!Admits("RetainedRecording::EndPresent", {State::Presenting, State::RecordingForPaint}))
        return {};
    const bool recordedForPaint = state == State::RecordingForPaint;
    state = State::Idle;
    context.reset();
    // The paint closes on return, once what it shows is known.
    const std::unique_ptr<DevicePaint> ending = std::move(paint);
    std::unique_ptr<RasterQueue> presented = std::move(next);
    QRegion damage = std::exchange(nextDamage, {});
    if (!ending->IsOpen())
        return {};
    if (ending->Landing() != presentStore || !ending->IsDirect()) {
        // A grab, or a store of another format, whose pixels go through a scratch image on
        // the device map of that paint alone: drawn in full, for this paint only.
        ending->Render(*presented);
        if (ending->Landing() == presentStore) {
            // What the store shows is no longer known: the next repaint renders it all.
            shown.reset();
            stale = QRegion();
        }
        return {};
    }
    const QRegion rendered = ending->Render(*presented);
    // A paint that rendered the whole area leaves nothing older showing, whatever differed.
    if (recordedForPaint)
        damage = QRegion(presented->Area()).subtracted(rendered).isEmpty() ? QRegion() : Damage(*presented);
    return Show(std::move(presented), damage, rendered);
}

bool RetainedRecording::Admits([[maybe_unused]] const char* call, std::initializer_list<State> from) const
{
    const bool admitted = std::ranges::find(from, state) != from.end();
    Q_ASSERT_X(admitted, call, qPrintable(QStringLiteral("refused in state %1").arg(QLatin1StringView(Name(state)))));
    return admitted;
}

const char* RetainedRecording::Name(State state)
{
    switch (state) {
    case State::Idle: return "Idle";
    case State::Recording: return "Recording";
    case State::Recorded: return "Recorded";
    case State::Presenting: return "Presenting";
    case State::RecordingForPaint: return "RecordingForPaint";
    }
    return "?";
}

DeviceContext& RetainedRecording::Open(const DeviceMap& map, const QRect& area)
{
    // Drops a recording that no paint presented.
    next = std::make_unique<RasterQueue>(map, area, SessionOrOwnRasterContext(ownContext));
    return context.emplace(*next);
}

QRegion RetainedRecording::Damage(const RasterQueue& queue) const
{
    return shown ? queue.Damage(*shown) : QRegion(queue.Area());
}

QRegion RetainedRecording::DamagedOrStale(const RasterQueue& queue, const QRegion& damage) const
{
    return stale.united(damage).intersected(queue.Area());
}

QRegion RetainedRecording::Show(std::unique_ptr<RasterQueue> queue, const QRegion& damage, const QRegion& rendered)
{
    stale = DamagedOrStale(*queue, damage).subtracted(rendered);
    shown = std::move(queue);
    // What a paint the window system asked for left showing an older picture, as where a
    // changed texture file lies outside it, is painted next; once, unless it changes again.
    if (damage.isEmpty() || stale.isEmpty())
        return {};
    return shown->Map().Cover(stale);
}
