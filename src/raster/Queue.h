// Drawing queued for one target and made band of rows by band, so that every band is drawn
// whole while it is in the processor's cache; the picture is as if each call were made at
// once, in order. A clip of several rectangles is drawn rectangle by rectangle. A texture
// fill queued right after a rectangle fill takes that rectangle as its face: the two are
// made in one pass (FaceSink), which writes each pixel once.
#pragma once

#include "Context.h"
#include "Lines.h"
#include "Sinks.h"

#include <QRegion>

#include <functional>
#include <optional>

// A band as large as the per-core cache of the machines measured: smaller bands cost more
// in per-band set-up than they save.
inline constexpr int defaultBandBytes = 512 << 10;
// Frames of this many pixel bytes or more are written past the caches (RasterTarget::stream):
// twice the last-level cache of the machines measured (32 MiB). At about its size (3840 x
// 2160) streaming won 10 % on some frames and lost as much on others; at 7680 x 4320 it
// won 27 %.
inline constexpr qsizetype defaultStreamBytes = qsizetype(64) << 20;

class RasterQueue {
public:
    // `clip` in device pixels, within the image; the image and the context must outlive the
    // queue. A band holds `bandBytes` of pixels, at least one row; a clip of at least
    // `streamBytes` of pixels is written past the caches.
    RasterQueue(QImage& image, const DeviceMap& map, const QRegion& clip, RasterContext& context,
                int bandBytes = defaultBandBytes, qsizetype streamBytes = defaultStreamBytes);
    ~RasterQueue();
    RasterQueue(const RasterQueue&) = delete;
    RasterQueue& operator=(const RasterQueue&) = delete;

    const DeviceMap& Map() const { return map; }

    // The device pixels between the logical rectangle's edges, each on its nearest device
    // pixel boundary (EdgeAt), in an opaque colour: rectangles that meet in logical pixels
    // meet on the device, and a control's face covers what Qt gives the control.
    void FillRect(double left, double top, double right, double bottom, quint32 opaque);
    // The shape, tiled with `texture` (RGB32, or premultiplied ARGB32 drawn over).
    void FillShape(ScanShape shape, const QImage& texture);
    // A line or a rectangle outline (Lines.h) in a premultiplied colour.
    void StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied);
    void StrokeFrame(double x, double y, double width, double height, int thickness, quint32 premultiplied);

    // Makes what is queued.
    void Make();

private:
    using Drawing = std::function<void(const RasterTarget& band)>;
    struct Rectangle {
        QRect device;
        quint32 color;
    };
    void Queue(Drawing drawing);
    void QueueRectangle();

    QImage& image;
    DeviceMap map;
    QRegion clip;
    RasterContext& context;
    int bandBytes;
    qsizetype streamBytes;
    std::vector<Drawing> queued;
    // The last call, while it is a rectangle fill, which the next shape may take as its face.
    std::optional<Rectangle> rectangle;
};
