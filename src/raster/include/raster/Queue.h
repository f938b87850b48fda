// The raster's interface: drawing calls queued for one area of device pixels and rendered
// band of rows by band, so that every band is drawn whole while it is in the processor's
// cache; the picture is as if each call were made at once, in order. A clip of several
// rectangles is drawn rectangle by rectangle. A texture fill queued right after a rectangle
// fill takes that rectangle as its face: the two are rendered in one pass, which writes each
// pixel once. The bands' size and whether the picture is written past the caches are the
// context's tuning.
//
// Every coordinate a call takes is logical, finite and within coordinateLimit
// (geometry/Limit.h), which the drawing layer sees to; the map puts it on the device.
//
// The calls are kept as values, so that two queues for one area tell where their pictures
// may differ, their damage: a target that shows one needs only those pixels rendered to show
// the other.
#pragma once

#include "raster/DeviceMap.h"

#include "geometry/Polygon.h"

#include <QImage>
#include <QRegion>

#include <vector>

class PixelRuns;
struct Run;
struct ScanShape;
class RasterContext;
class RasterContextPrivate;

class RasterQueue {
public:
    // Drawing for the device pixels of `area` under `map`, queued until rendered; the context
    // must outlive the queue. What is drawn within any part of the area is the same
    // whichever part is rendered.
    RasterQueue(const DeviceMap& map, const QRect& area, RasterContext& context);
    ~RasterQueue();
    RasterQueue(const RasterQueue&) = delete;
    RasterQueue& operator=(const RasterQueue&) = delete;

    const DeviceMap& Map() const { return map; }
    const QRect& Area() const { return area; }

    // The device pixels between the logical rectangle's edges, each on its nearest device
    // pixel boundary, in an opaque colour: rectangles that meet in logical pixels meet on the
    // device, and a control's face covers what Qt gives the control.
    void FillRect(double left, double top, double right, double bottom, quint32 opaque);
    // The interior of closed polygons by `rule`, tiled with `texture` (RGB32, or
    // premultiplied ARGB32 drawn over) from logical (0, 0): each device pixel whose centre is
    // inside shows the texel under that centre.
    void FillShape(const Polygons& polygons, FillRule rule, const QImage& texture);
    // The line from (x1, y1) to (x2, y2), `thickness` device pixels thick, and the outline of
    // a rectangle drawn so wide centred on its edges (Lines_p.h), in a premultiplied colour.
    void StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied);
    void StrokeBorder(double x, double y, double width, double height, int thickness, quint32 premultiplied);

    // Renders what is queued on `image` (32-bit, its pixels where the map puts them), on the device
    // pixels of `within` that lie in the area. The queue keeps its calls, and may be rendered
    // again.
    void Render(QImage& image, const QRegion& within) const;

    // The damage from `last` to this queue: the device pixels of the area where their
    // pictures may differ. The whole area unless both have one map; otherwise the pixels of
    // this area outside the other's, and, with the calls of both queues paired in order (each
    // call matched with its like where both queues make it, the others of each paired in
    // turn), every pixel that either call of a pair writes, or, where both write alike (one
    // colour, or one texture), that one of them writes and the other does not; nothing for a
    // call both make. Handed as rectangles that hold those pixels and may hold more, as many
    // as their cost is worth (Damage_p.h). Empty when the calls and areas are the same.
    QRegion Damage(const RasterQueue& last) const;

private:
    struct Call;
    // The rows of the area that the shape spans.
    QRect ShapeRows(const ScanShape& shape) const;
    // Every pixel of the area that the call writes, normalized; the call may be another
    // queue's on the same map.
    const std::vector<Run>& PixelsOf(const Call& call) const;
    // The pixels of the area where two calls, this queue's and another's on the same map,
    // may leave different colours.
    void AddDifference(const Call& next, const Call& last, PixelRuns& runs) const;

    DeviceMap map;
    QRect area;
    RasterContextPrivate& context;
    std::vector<Call> calls;
};
