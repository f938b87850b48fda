/*
 * Records drawing calls as values and replays them onto an image later. The recording methods
 * settle early what they can, such as device rectangles and a shape's edges, and append to
 * `calls`; Render then cuts the wanted region into bands of rows and runs the whole list, in
 * order, on one band after another. The Draw overloads clip a call to the band and write it
 * through sinks, sharing the context's scratch. Render leaves the list as it was, so one recording
 * can be rendered again.
 */
#include "raster/Queue.h"

#include "Context_p.h"
#include "Queue_p.h"
#include "Sinks_p.h"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <variant>

namespace {

// What every call takes (Queue.h): finite coordinates within coordinateLimit.
[[maybe_unused]] bool EveryPointWithinLimit(const Polygons& polygons)
{
    // Only asserts call this, hence maybe_unused for builds with NDEBUG. An empty list passes.
    return std::all_of(polygons.begin(), polygons.end(), [](const Polygon& polygon) {
        return std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return WithinLimit({p.x, p.y}); });
    });
}

} // namespace

RasterQueue::RasterQueue(const DeviceMap& map, const QRect& area, RasterContext& context)
    : map(map)
    , area(area)
    , context(RasterContextPrivate::Of(context))
{
}

// Defaulted here, where Queue_p.h has made Call a complete type.
RasterQueue::~RasterQueue() = default;

void RasterQueue::FillRect(double left, double top, double right, double bottom, quint32 opaque)
{
    assert(WithinLimit({left, top, right, bottom}));
    // Bounds relative to the map's origin, a pixel wider each way. QRect's right() is the last
    // column inside, so the grown one is the area's exclusive end: columns 10 to 19 with origin 4
    // give bounds 5 and 16.
    const QRect a = area.translated(-map.origin).adjusted(-1, -1, 1, 1);
    const int l = EdgeAt(map.X(left), a.left(), a.right()), r = EdgeAt(map.X(right), a.left(), a.right());
    const int t = EdgeAt(map.Y(top), a.top(), a.bottom()), b = EdgeAt(map.Y(bottom), a.top(), a.bottom());
    if (l < r && t < b)
        calls.push_back({queued::RectFill{QRect(l, t, r - l, b - t).translated(map.origin), opaque}, {}, {}});
}

void RasterQueue::FillShape(const Polygons& polygons, FillRule rule, const QImage& texture)
{
    assert(EveryPointWithinLimit(polygons));
    // The edges are placed on the device once, here, so that no band has to map the polygons
    // again.
    calls.push_back({queued::ShapeFill{MakeScanShape(polygons, rule, map), texture}, {}, {}});
}

void RasterQueue::StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    assert(WithinLimit({x1, y1, x2, y2}));
    calls.push_back({queued::LineStroke{x1, y1, x2, y2, thickness, premultiplied}, {}, {}});
}

void RasterQueue::StrokeBorder(double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    assert(WithinLimit({x, y, x + width, y + height}));
    calls.push_back({queued::BorderStroke{BorderOf(x, y, width, height, thickness, map, area), premultiplied}, {}, {}});
}

namespace {

void Draw(const queued::RectFill& r, const RasterTarget& band, RasterContextPrivate&)
{
    FillDeviceRect(band, r.device, r.color);
}

// Hands the sink every row of `rows` with the shape's spans there: those of the pixels kept
// with the call for the queue's area (`kept`), where it keeps them, the scan's otherwise.
void ShapeSpans(const ScanShape& shape, const std::vector<Run>* kept, const DeviceMap& map, const QRect& rows,
                ScanScratch& scratch, SpanSink& sink)
{
    if (!kept) {
        Scan(shape, map, rows, scratch, sink);
        return;
    }
    if (rows.isEmpty())
        return;
    // Needs the runs ordered by row: the search finds the band's first run, and from there the
    // cursor only moves forward.
    auto run = std::lower_bound(kept->begin(), kept->end(), rows.top(), [](const Run& r, int y) { return r.y < y; });
    std::vector<Span>& spans = scratch.spans;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        spans.clear();
        for (; run != kept->end() && run->y == y; ++run) {
            // `to` is exclusive, right() is not: a run from 5 to 20 in columns 8 to 15 becomes 8
            // to 16, a span 8 wide.
            const int from = std::max(run->from, rows.left()), to = std::min(run->to, rows.right() + 1);
            if (from < to)
                spans.push_back({from, to - from});
        }
        // Rows without spans are handed on too, since a FaceSink still has its face to fill there.
        sink.Row(y, spans);
    }
}

void Draw(const queued::ShapeFill& s, const std::vector<Run>* kept, const RasterTarget& band, RasterContextPrivate& context)
{
    TextureSink fill(band, s.texture, context);
    ShapeSpans(s.shape, kept, band.map,
               band.clip.intersected(QRect(band.clip.left(), s.shape.top, band.clip.width(), s.shape.bottom - s.shape.top)),
               context.scan, fill);
}

void Draw(const queued::LineStroke& l, const RasterTarget& band, RasterContextPrivate&)
{
    SolidSink sink(band, l.color);
    WalkLine(l.x1, l.y1, l.x2, l.y2, l.thickness, band.map, band.clip, sink);
}

void Draw(const queued::BorderStroke& f, const RasterTarget& band, RasterContextPrivate&)
{
    for (int i = 0; i < f.border.count; ++i)
        FillDeviceRect(band, f.border.parts[i], f.color);
}

// A rectangle fill and the texture fill after it, in one pass.
void DrawFaced(const queued::RectFill& face, const queued::ShapeFill& s, const std::vector<Run>* kept, const RasterTarget& band,
               RasterContextPrivate& context)
{
    TextureSink fill(band, s.texture, context);
    FaceSink sink(band, face.device, face.color, fill, fill.IsOpaque());
    const ScanShape& shape = s.shape;
    // The rows of face and shape together, as FaceSink's destructor asserts that it was given
    // every face row in the band: a face on rows 10 to 19 and a shape on 15 to 24 scan 10 up to
    // 25. A shape without edges has no rows to add.
    const int top = std::min(face.device.top(), shape.edges.empty() ? face.device.top() : shape.top);
    const int bottom = std::max(face.device.bottom() + 1, shape.edges.empty() ? 0 : shape.bottom);
    ShapeSpans(shape, kept, band.map, band.clip.intersected(QRect(band.clip.left(), top, band.clip.width(), bottom - top)),
               context.scan, sink);
}

} // namespace

void RasterQueue::Render(QImage& image, const QRegion& within) const
{
    const QRegion clip = within.intersected(area).intersected(image.rect());
    if (calls.empty() || clip.isEmpty())
        return;
    // Summed over the whole clip, so that all bands of a frame are streamed or none is.
    qsizetype bytes = 0;
    for (const QRect& part : clip)
        bytes += qsizetype(part.width()) * part.height() * 4;
    const RasterTuning& tuning = context.tuning;
    const bool stream = bytes >= tuning.streamBytes;
    const TargetPixels pixels = TargetPixels::Of(image);
    for (const QRect& part : clip) {
        // At least one row, or the loop would not advance. For example, 262144 band bytes and a
        // part 1000 pixels wide make 65 rows.
        const int rows = std::max(1, tuning.bandBytes / std::max(1, part.width() * 4));
        for (int top = part.top(); top <= part.bottom(); top += rows) {
            const RasterTarget band{pixels, map, part.intersected(QRect(part.left(), top, part.width(), rows)), &tuning, stream};
            for (std::size_t i = 0; i < calls.size(); ++i) {
                // A shape's spans, where its damage left them for this area.
                auto kept = [&](std::size_t c) { return calls[c].pixelsIn == area ? &calls[c].pixels : nullptr; };
                const auto* face = std::get_if<queued::RectFill>(&calls[i].operation);
                const auto* shape = i + 1 < calls.size() ? std::get_if<queued::ShapeFill>(&calls[i + 1].operation) : nullptr;
                if (face && shape) {
                    DrawFaced(*face, *shape, kept(i + 1), band, context);
                    // Passes over the shape just drawn. Of a rectangle, a rectangle and a shape,
                    // the first is drawn alone and the second becomes the face.
                    ++i;
                    continue;
                }
                std::visit(
                    [&](const auto& operation) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(operation)>, queued::ShapeFill>)
                            Draw(operation, kept(i), band, context);
                        else
                            Draw(operation, band, context);
                    },
                    calls[i].operation);
            }
        }
    }
    // Once, after the last band, before the caller can read the image.
    if (stream)
        pixels::FenceStreams();
}
