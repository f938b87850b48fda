#include "raster/Queue.h"

#include "Context_p.h"
#include "Damage_p.h"
#include "Lines_p.h"
#include "Sinks_p.h"

#include <algorithm>
#include <cassert>
#include <cmath>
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
[[maybe_unused]] bool Within(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::abs(v) <= coordinateLimit; });
}

[[maybe_unused]] bool Within(const Polygons& polygons)
{
    return std::all_of(polygons.begin(), polygons.end(), [](const Polygon& polygon) {
        return std::all_of(polygon.begin(), polygon.end(), [](Point2 p) { return Within({p.x, p.y}); });
    });
}

} // namespace

struct RasterQueue::Call {
    std::variant<queued::RectFill, queued::ShapeFill, queued::LineStroke, queued::FrameStroke> operation;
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
    assert(Within({left, top, right, bottom}));
    const QRect a = area.translated(-map.origin).adjusted(-1, -1, 1, 1);
    const int l = EdgeAt(map.X(left), a.left(), a.right()), r = EdgeAt(map.X(right), a.left(), a.right());
    const int t = EdgeAt(map.Y(top), a.top(), a.bottom()), b = EdgeAt(map.Y(bottom), a.top(), a.bottom());
    if (l < r && t < b)
        calls.push_back({queued::RectFill{QRect(l, t, r - l, b - t).translated(map.origin), opaque}});
}

void RasterQueue::FillShape(const Polygons& polygons, FillRule rule, const QImage& texture)
{
    assert(Within(polygons));
    calls.push_back({queued::ShapeFill{MakeScanShape(polygons, rule, map), texture}});
}

void RasterQueue::StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    assert(Within({x1, y1, x2, y2}));
    calls.push_back({queued::LineStroke{x1, y1, x2, y2, thickness, premultiplied}});
}

void RasterQueue::StrokeFrame(double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    assert(Within({x, y, x + width, y + height}));
    calls.push_back({queued::FrameStroke{FrameOf(x, y, width, height, thickness, map, area), premultiplied}});
}

namespace {

void Draw(const queued::RectFill& r, const RasterTarget& band, RasterContextPrivate&)
{
    FillDeviceRect(band, r.device, r.color);
}

void Draw(const queued::ShapeFill& s, const RasterTarget& band, RasterContextPrivate& context)
{
    TextureSink fill(band, s.texture, context);
    Scan(s.shape, band.map,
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
void DrawFaced(const queued::RectFill& face, const queued::ShapeFill& s, const RasterTarget& band, RasterContextPrivate& context)
{
    TextureSink fill(band, s.texture, context);
    FaceSink sink(band, face.device, face.color, fill, fill.IsOpaque());
    const ScanShape& shape = s.shape;
    const int top = std::min(face.device.top(), shape.edges.empty() ? face.device.top() : shape.top);
    const int bottom = std::max(face.device.bottom() + 1, shape.edges.empty() ? 0 : shape.bottom);
    Scan(shape, band.map, band.clip.intersected(QRect(band.clip.left(), top, band.clip.width(), bottom - top)), context.scan,
         sink);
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
                const auto* face = std::get_if<queued::RectFill>(&calls[i].operation);
                const auto* shape = i + 1 < calls.size() ? std::get_if<queued::ShapeFill>(&calls[i + 1].operation) : nullptr;
                if (face && shape) {
                    DrawFaced(*face, *shape, band, context);
                    ++i;
                    continue;
                }
                std::visit([&](const auto& operation) { Draw(operation, band, context); }, calls[i].operation);
            }
        }
    }
    if (stream)
        pixels::FenceStreams();
}

namespace {

// The rows of the area that either shape spans.
QRect RowsOf(const ScanShape& a, const ScanShape& b, const QRect& area)
{
    auto rows = [&](const ScanShape& s) {
        return s.edges.empty() ? QRect() : QRect(area.left(), s.top, area.width(), s.bottom - s.top);
    };
    return (rows(a) | rows(b)).intersected(area);
}

} // namespace

void RasterQueue::AddPixels(const Call& call, DamageBands& bands) const
{
    DamageSink sink(bands);
    if (const auto* r = std::get_if<queued::RectFill>(&call.operation)) {
        bands.Add(r->device);
    } else if (const auto* s = std::get_if<queued::ShapeFill>(&call.operation)) {
        Scan(s->shape, map, RowsOf(s->shape, s->shape, area), context.scan, sink);
    } else if (const auto* l = std::get_if<queued::LineStroke>(&call.operation)) {
        // Its pixels lie within its thickness, and a pixel, of it.
        const QPointF o = map.origin;
        bands.AddNear(map.X(l->x1) + o.x(), map.Y(l->y1) + o.y(), map.X(l->x2) + o.x(), map.Y(l->y2) + o.y(), l->thickness + 1);
    } else if (const auto* f = std::get_if<queued::FrameStroke>(&call.operation)) {
        for (int i = 0; i < f->frame.count; ++i)
            bands.Add(f->frame.parts[i]);
    }
}

QRegion RasterQueue::Damage(const RasterQueue& last) const
{
    if (map != last.map || area != last.area)
        return QRegion(area);
    auto [next, before] = std::mismatch(calls.begin(), calls.end(), last.calls.begin(), last.calls.end(),
                                        [](const Call& a, const Call& b) { return a.operation == b.operation; });
    DamageBands bands(area, context.tuning.damageRows, context.tuning.damageGap);
    // Two fills of one texture where they part show the same texel at every pixel both
    // cover: only where one covers and the other does not can the pictures differ.
    const auto* a = next != calls.end() ? std::get_if<queued::ShapeFill>(&next->operation) : nullptr;
    const auto* b = before != last.calls.end() ? std::get_if<queued::ShapeFill>(&before->operation) : nullptr;
    if (a && b && a->texture == b->texture) {
        const QRect rows = RowsOf(a->shape, b->shape, area);
        RowSpans kept(rows.top());
        Scan(b->shape, map, rows, context.scan, kept);
        UnsharedSpansSink unshared(kept, bands);
        Scan(a->shape, map, rows, context.scan, unshared);
        ++next;
        ++before;
    }
    for (auto c = next; c != calls.end(); ++c)
        AddPixels(*c, bands);
    // Both lie on one map and area: this queue's scratch serves for the other's calls.
    for (auto c = before; c != last.calls.end(); ++c)
        AddPixels(*c, bands);
    return bands.Region();
}
