#include "raster/Queue.h"

#include "Context_p.h"
#include "Damage_p.h"
#include "Lines_p.h"
#include "Sinks_p.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>

namespace queued {

// The calls as queued, with what each draws from: equal calls on one map draw the same pixels.
struct RectFill {
    QRect device;
    quint32 color;
    bool operator==(const RectFill&) const = default;
};
struct ShapeFill {
    ScanShape shape;
    QImage texture;
    bool operator==(const ShapeFill&) const = default;
};
struct LineStroke {
    double x1, y1, x2, y2;
    int thickness;
    quint32 color;
    bool operator==(const LineStroke&) const = default;
};
struct FrameStroke {
    Frame frame;
    quint32 color;
    bool operator==(const FrameStroke&) const = default;
};

} // namespace queued

namespace {

// What every call takes (Queue.h): finite coordinates within coordinateLimit.
[[maybe_unused]] bool EveryPointWithinLimit(const Polygons& polygons)
{
    return std::all_of(polygons.begin(), polygons.end(), [](const Polygon& polygon) {
        return std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return WithinLimit({p.x, p.y}); });
    });
}

} // namespace

struct RasterQueue::Call {
    std::variant<queued::RectFill, queued::ShapeFill, queued::LineStroke, queued::FrameStroke> operation;
    // The pixels it writes within an area, normalized, once damage has asked for them: the
    // next recording's damage asks again for those of a call it changes.
    mutable std::optional<QRect> pixelsIn;
    mutable std::vector<Run> pixels;
};

RasterQueue::RasterQueue(const DeviceMap& map, const QRect& area, RasterContext& context)
    : map(map)
    , area(area)
    , context(RasterContextPrivate::Of(context))
{
}

RasterQueue::~RasterQueue() = default;

void RasterQueue::FillRect(double left, double top, double right, double bottom, quint32 opaque)
{
    assert(WithinLimit({left, top, right, bottom}));
    const QRect a = area.translated(-map.origin).adjusted(-1, -1, 1, 1);
    const int l = EdgeAt(map.X(left), a.left(), a.right()), r = EdgeAt(map.X(right), a.left(), a.right());
    const int t = EdgeAt(map.Y(top), a.top(), a.bottom()), b = EdgeAt(map.Y(bottom), a.top(), a.bottom());
    if (l < r && t < b)
        calls.push_back({queued::RectFill{QRect(l, t, r - l, b - t).translated(map.origin), opaque}, {}, {}});
}

void RasterQueue::FillShape(const Polygons& polygons, FillRule rule, const QImage& texture)
{
    assert(EveryPointWithinLimit(polygons));
    calls.push_back({queued::ShapeFill{MakeScanShape(polygons, rule, map), texture}, {}, {}});
}

void RasterQueue::StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    assert(WithinLimit({x1, y1, x2, y2}));
    calls.push_back({queued::LineStroke{x1, y1, x2, y2, thickness, premultiplied}, {}, {}});
}

void RasterQueue::StrokeFrame(double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    assert(WithinLimit({x, y, x + width, y + height}));
    calls.push_back({queued::FrameStroke{FrameOf(x, y, width, height, thickness, map, area), premultiplied}, {}, {}});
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
    auto run = std::lower_bound(kept->begin(), kept->end(), rows.top(), [](const Run& r, int y) { return r.y < y; });
    std::vector<Span>& spans = scratch.spans;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        spans.clear();
        for (; run != kept->end() && run->y == y; ++run) {
            const int from = std::max(run->from, rows.left()), to = std::min(run->to, rows.right() + 1);
            if (from < to)
                spans.push_back({from, to - from});
        }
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

void Draw(const queued::FrameStroke& f, const RasterTarget& band, RasterContextPrivate&)
{
    for (int i = 0; i < f.frame.count; ++i)
        FillDeviceRect(band, f.frame.parts[i], f.color);
}

// A rectangle fill and the texture fill after it, in one pass.
void DrawFaced(const queued::RectFill& face, const queued::ShapeFill& s, const std::vector<Run>* kept, const RasterTarget& band,
               RasterContextPrivate& context)
{
    TextureSink fill(band, s.texture, context);
    FaceSink sink(band, face.device, face.color, fill, fill.IsOpaque());
    const ScanShape& shape = s.shape;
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
    qsizetype bytes = 0;
    for (const QRect& part : clip)
        bytes += qsizetype(part.width()) * part.height() * 4;
    const RasterTuning& tuning = context.tuning;
    const bool stream = bytes >= tuning.streamBytes;
    for (const QRect& part : clip) {
        const int rows = std::max(1, tuning.bandBytes / std::max(1, part.width() * 4));
        for (int top = part.top(); top <= part.bottom(); top += rows) {
            const RasterTarget band{&image, map, part.intersected(QRect(part.left(), top, part.width(), rows)), &tuning, stream};
            for (std::size_t i = 0; i < calls.size(); ++i) {
                // A shape's spans, where its damage left them for this area.
                auto kept = [&](std::size_t c) { return calls[c].pixelsIn == area ? &calls[c].pixels : nullptr; };
                const auto* face = std::get_if<queued::RectFill>(&calls[i].operation);
                const auto* shape = i + 1 < calls.size() ? std::get_if<queued::ShapeFill>(&calls[i + 1].operation) : nullptr;
                if (face && shape) {
                    DrawFaced(*face, *shape, kept(i + 1), band, context);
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
    if (stream)
        pixels::FenceStreams();
}

namespace {

// Whether two calls write alike every pixel that both write: calls of one kind in one colour,
// or fills of one texture, which shows the same texel at a pixel whichever shape covers it.
bool WriteAlike(const queued::RectFill& a, const queued::RectFill& b)
{
    return a.color == b.color;
}
bool WriteAlike(const queued::ShapeFill& a, const queued::ShapeFill& b)
{
    return a.texture == b.texture;
}
bool WriteAlike(const queued::LineStroke& a, const queued::LineStroke& b)
{
    return a.color == b.color;
}
bool WriteAlike(const queued::FrameStroke& a, const queued::FrameStroke& b)
{
    return a.color == b.color;
}

} // namespace

QRect RasterQueue::ShapeRows(const ScanShape& shape) const
{
    return shape.edges.empty() ? QRect()
                               : QRect(area.left(), shape.top, area.width(), shape.bottom - shape.top).intersected(area);
}

const std::vector<Run>& RasterQueue::PixelsOf(const Call& call) const
{
    if (call.pixelsIn == area)
        return call.pixels;
    PixelRuns runs;
    if (const auto* r = std::get_if<queued::RectFill>(&call.operation)) {
        runs.Add(r->device.intersected(area));
    } else if (const auto* s = std::get_if<queued::ShapeFill>(&call.operation)) {
        Scan(s->shape, map, ShapeRows(s->shape), context.scan, runs);
    } else if (const auto* l = std::get_if<queued::LineStroke>(&call.operation)) {
        WalkLine(l->x1, l->y1, l->x2, l->y2, l->thickness, map, area, runs);
    } else if (const auto* f = std::get_if<queued::FrameStroke>(&call.operation)) {
        for (int i = 0; i < f->frame.count; ++i)
            runs.Add(f->frame.parts[i].intersected(area));
    }
    call.pixels = runs.Normalized();
    call.pixelsIn = area;
    return call.pixels;
}

void RasterQueue::AddDifference(const Call& next, const Call& last, PixelRuns& runs) const
{
    const bool alike = next.operation.index() == last.operation.index()
        && std::visit([&](const auto& a) { return WriteAlike(a, std::get<std::decay_t<decltype(a)>>(last.operation)); },
                      next.operation);
    if (alike) {
        runs.Add(Unshared(PixelsOf(next), PixelsOf(last)));
    } else {
        runs.Add(PixelsOf(next));
        runs.Add(PixelsOf(last));
    }
}

namespace {

// A call of each of two queues, or of one of them, the other `none`.
struct Slot {
    std::size_t next, last;
};
constexpr std::size_t none = std::size_t(-1);

// The calls of two queues, `n` and `m` of them, in one order that keeps each queue's: the
// most calls alike in both, in order (`equal`), matched with their likes and left out; of the
// others, those between the same two matched calls paired in turn, and those left over alone.
template <class Equal>
std::vector<Slot> Unmatched(std::size_t n, std::size_t m, Equal equal)
{
    // common[i][j]: the most calls matched from next's i-th and last's j-th on.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = equal(i, j) ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Slot> paired;
    std::vector<std::size_t> nexts, lasts;
    auto pairUp = [&] {
        for (std::size_t k = 0; k < std::max(nexts.size(), lasts.size()); ++k)
            paired.push_back({k < nexts.size() ? nexts[k] : none, k < lasts.size() ? lasts[k] : none});
        nexts.clear();
        lasts.clear();
    };
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && equal(i, j) && common[i][j] == common[i + 1][j + 1] + 1) {
            pairUp();
            ++i;
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            nexts.push_back(i++);
        } else {
            lasts.push_back(j++);
        }
    }
    pairUp();
    return paired;
}

} // namespace

QRegion RasterQueue::Damage(const RasterQueue& last) const
{
    if (map != last.map)
        return QRegion(area);
    PixelRuns runs;
    // Pixels of this area that the other does not have show nothing of its picture.
    for (const QRect& r : QRegion(area).subtracted(last.area))
        runs.Add(r);
    // Calls alike at both ends need no comparing to the rest.
    const auto same = [](const Call& a, const Call& b) { return a.operation == b.operation; };
    const std::size_t head =
        std::size_t(std::mismatch(calls.begin(), calls.end(), last.calls.begin(), last.calls.end(), same).first - calls.begin());
    std::size_t tail = 0;
    while (head + tail < calls.size() && head + tail < last.calls.size()
           && same(calls[calls.size() - 1 - tail], last.calls[last.calls.size() - 1 - tail]))
        ++tail;
    const std::size_t n = calls.size() - head - tail, m = last.calls.size() - head - tail;
    const auto equal = [&](std::size_t i, std::size_t j) { return same(calls[head + i], last.calls[head + j]); };
    // Both lie on one map: this queue's scratch serves for the other's calls, and pixels of
    // the other's calls outside this area are no damage of it.
    for (const Slot& s : Unmatched(n, m, equal)) {
        if (s.next != none && s.last != none)
            AddDifference(calls[head + s.next], last.calls[head + s.last], runs);
        else
            runs.Add(PixelsOf(s.next != none ? calls[head + s.next] : last.calls[head + s.last]));
    }
    return DamageRegion(runs.Normalized(), context.tuning.damageRectPixels);
}
