// Drawing queued for one target and made band of rows by band, so that every band is drawn
// whole while it is in the processor's cache; the picture is as if each call were made at
// once, in order. A clip of several rectangles is drawn rectangle by rectangle. A texture
// fill queued right after a rectangle fill takes that rectangle as its face: the two are
// made in one pass, which writes each pixel once. The bands' size and whether the frame is
// written past the caches are the context's tuning.
#pragma once

#include "Context.h"
#include "Scan.h"
#include "Target.h"

#include <QRegion>

#include <functional>
#include <optional>

class RasterQueue {
public:
    // `clip` in device pixels, within the image; the image and the context must outlive the
    // queue.
    RasterQueue(QImage& image, const DeviceMap& map, const QRegion& clip, RasterContext& context);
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
    // The line from (x1, y1) to (x2, y2), `thickness` device pixels thick, and the outline of
    // a rectangle drawn so wide centred on its edges (Lines_p.h), in a premultiplied colour.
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
    std::vector<Drawing> queued;
    // The last call, while it is a rectangle fill, which the next shape may take as its face.
    std::optional<Rectangle> rectangle;
};
