// The recording whose picture a surface's window's backing store shows, and the next one, so
// that a repaint renders, and sends to the screen, only the pixels where the two pictures may
// differ. The store (Qt's off-screen picture of the window) keeps every pixel that a paint
// does not write.
//
// A repaint records its drawing calls first (BeginRecord, EndRecord): the queue
// (raster/Queue.h) tells, against the recording shown, the damage, and those device pixels,
// with any the store may not show yet, in logical pixels, are what to repaint. The paint
// that follows presents the recording (BeginPresent, EndPresent): rendered on the paint's
// clip when the paint lands on the store as it was recorded for; recorded again for the
// paint where it lands otherwise on the store; drawn in full, and kept no record of, where
// it lands on another device (a grab). What a paint leaves showing an older picture (a
// partial expose next to a changed texture file) is stale: kept, handed back as the logical
// pixels to update once, and rendered by the next repaint.
//
// Its states, and the calls that move it from one to the next:
//
//   state                call           next state
//   Idle, Recorded       BeginRecord    Recording; a recording no paint presented is dropped
//   Recording            EndRecord      Recorded
//   Idle, Recorded       FinishRepaint  Idle; from Idle, with no pixels to update
//   Idle, Recorded       BeginPresent   Presenting, where the paint lands on the store as the
//                                         recording was made for, or cannot be painted on;
//                                       RecordingForPaint otherwise, dropping any recording:
//                                         nothing recorded, a grab, a store of another format,
//                                         a paint placed or scaled otherwise than recorded
//   Presenting,          EndPresent     Idle
//   RecordingForPaint
//
// Any other call is refused: in a debug build it fails an assertion that names the call and
// the state; otherwise it changes nothing and hands back a context that draws nowhere (its
// Queue() is null), no context, or no pixels to update.
//
// Whoever holds it makes the drawing calls into the device context that it hands out between
// a Begin and its End: it calls nothing back, and hands back regions. Logical regions are
// from the surface's logical (0, 0).
#pragma once

#include "drawing/DeviceContext.h"

#include <QRegion>

#include <initializer_list>
#include <memory>
#include <optional>

class DevicePaint;
class QPaintDevice;
class RasterContext;
class RasterQueue;
struct DeviceMap;

class RetainedRecording {
public:
    RetainedRecording();
    ~RetainedRecording();
    RetainedRecording(const RetainedRecording&) = delete;
    RetainedRecording& operator=(const RetainedRecording&) = delete;

    // Opens the recording of a repaint of a surface `size` logical pixels large that lies
    // `place` logical pixels into a store of `ratio` device pixels per logical pixel. The
    // drawing calls go into the context handed back, until EndRecord.
    DeviceContext& BeginRecord(QSize size, double ratio, QPoint place);
    // Closes it; the logical pixels to repaint now for the store to show it.
    QRegion EndRecord();
    // Ends the repaint that EndRecord asked for. A recording that no paint presented (nothing
    // to repaint, or a window not exposed) is taken as shown with none of its pixels rendered;
    // returns the logical pixels still to update.
    QRegion FinishRepaint();

    // Opens the presentation of the recording on the paint in progress on `device`, of which
    // `store` holds the pixels it keeps. Hands back the context to make the drawing calls
    // into, until EndPresent, when this paint needs them (none are recorded for where it
    // lands); otherwise null.
    DeviceContext* BeginPresent(QPaintDevice& device, const QPaintDevice* store);
    // Closes it, rendering on the paint; the logical pixels still to update.
    QRegion EndPresent();

private:
    enum class State { Idle, Recording, Recorded, Presenting, RecordingForPaint };

    // Whether `call` may be made now, by the table above; asserts that it may.
    bool Admits(const char* call, std::initializer_list<State> from) const;
    static const char* Name(State state);
    // A queue for `area` under `map` as `next`, and a context open on it.
    DeviceContext& Open(const DeviceMap& map, const QRect& area);
    // The damage from the recording shown to `queue`.
    QRegion Damage(const RasterQueue& queue) const;
    // The device pixels to render for the store to show `queue`.
    QRegion DamagedOrStale(const RasterQueue& queue, const QRegion& damage) const;
    // `queue`, whose damage from the recording shown is `damage`, now shows on the store at
    // the device pixels `rendered`; returns the logical pixels still to update.
    QRegion Show(std::unique_ptr<RasterQueue> queue, const QRegion& damage, const QRegion& rendered);

    State state = State::Idle;
    // Declared first of the queues' owners, so that it outlives the queues made with it.
    std::unique_ptr<RasterContext> ownContext;
    // What the store shows: the last recording rendered there, and the device pixels that
    // may not show it yet.
    std::unique_ptr<RasterQueue> shown;
    QRegion stale;
    // The repaint's recording: being recorded (Recording, RecordingForPaint), waiting for a
    // paint (Recorded) or being presented (Presenting, where a paint that cannot be painted
    // on may have none); null when Idle. Its damage from `shown`, while Recorded or Presenting.
    std::unique_ptr<RasterQueue> next;
    QRegion nextDamage;
    // Open on `next` while it is recorded.
    std::optional<DeviceContext> context;
    // The paint being presented on, and the store it was said to keep the pixels of.
    std::unique_ptr<DevicePaint> paint;
    const QPaintDevice* presentStore = nullptr;
    // What a refused BeginRecord hands back.
    DeviceContext nowhere;
};
