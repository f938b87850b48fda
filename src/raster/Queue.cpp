#include "Queue.h"

#include "Lines_p.h"
#include "Sinks_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace queued {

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

// The device pixels from floor(low) to ceil(high) on an axis, held to [from, to] first so
// that far ends convert to int.
std::pair<int, int> Cover(double low, double high, int from, int to)
{
    return {int(std::floor(std::clamp(low, double(from), double(to)))),
            int(std::ceil(std::clamp(high, double(from), double(to))))};
}

// A covered pixel's centre lies between two crossings of its row, and an edge crosses the
// rows of its centres between the crossings of its first and last, in the very sums the
// scan makes.
QRect Bounds(const ScanShape& shape, const DeviceMap& map, const QRect& area)
{
    if (shape.edges.empty())
        return {};
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (const ScanEdge& e : shape.edges)
        for (const int row : {e.first, e.last - 1}) {
            const double x = e.x0 + (row + 0.5 - e.y0) * e.slope;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    const QRect r = area.translated(-map.origin);
    const auto [l, rr] = Cover(left, right, r.left(), r.right() + 1);
    return QRect(l + map.origin.x(), shape.top, rr - l, shape.bottom - shape.top).intersected(area);
}

// Every pixel a line covers lies within its thickness, and a pixel, of its ends' box.
QRect Bounds(const LineStroke& line, const DeviceMap& map, const QRect& area)
{
    const QRect r = area.translated(-map.origin);
    const double grow = line.thickness + 1;
    const auto [left, right] = Cover(std::min(map.X(line.x1), map.X(line.x2)) - grow,
                                     std::max(map.X(line.x1), map.X(line.x2)) + grow, r.left(), r.right() + 1);
    const auto [top, bottom] = Cover(std::min(map.Y(line.y1), map.Y(line.y2)) - grow,
                                     std::max(map.Y(line.y1), map.Y(line.y2)) + grow, r.top(), r.bottom() + 1);
    return QRect(left, top, right - left, bottom - top).translated(map.origin).intersected(area);
}

} // namespace queued

struct RasterQueue::Call {
    std::variant<queued::RectFill, queued::ShapeFill, queued::LineStroke, queued::FrameStroke> drawing;
    QRect bounds;  // the device pixels it may write, within the area
};

RasterQueue::RasterQueue(const DeviceMap& map, const QRect& area, RasterContext& context)
    : map(map)
    , area(area)
    , context(context)
{
}

RasterQueue::RasterQueue(QImage& image, const DeviceMap& map, const QRegion& clip, RasterContext& context)
    : RasterQueue(map, clip.intersected(image.rect()).boundingRect(), context)
{
    boundImage = &image;
    boundClip = clip.intersected(image.rect());
}

RasterQueue::~RasterQueue()
{
    if (boundImage)
        Make(*boundImage, boundClip);
}

void RasterQueue::FillRect(double left, double top, double right, double bottom, quint32 opaque)
{
    const QRect a = area.translated(-map.origin).adjusted(-1, -1, 1, 1);
    const int l = EdgeAt(map.X(left), a.left(), a.right()), r = EdgeAt(map.X(right), a.left(), a.right());
    const int t = EdgeAt(map.Y(top), a.top(), a.bottom()), b = EdgeAt(map.Y(bottom), a.top(), a.bottom());
    if (l < r && t < b) {
        const QRect device = QRect(l, t, r - l, b - t).translated(map.origin);
        Queue({queued::RectFill{device, opaque}, device.intersected(area)});
    }
}

void RasterQueue::FillShape(ScanShape shape, const QImage& texture)
{
    const QRect bounds = queued::Bounds(shape, map, area);
    Queue({queued::ShapeFill{std::move(shape), texture}, bounds});
}

void RasterQueue::StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    const queued::LineStroke line{x1, y1, x2, y2, thickness, premultiplied};
    Queue({line, queued::Bounds(line, map, area)});
}

void RasterQueue::StrokeFrame(double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    const Frame frame = FrameOf(x, y, width, height, thickness, map, area);
    QRect bounds;
    for (int i = 0; i < frame.count; ++i)
        bounds |= frame.parts[i];
    Queue({queued::FrameStroke{frame, premultiplied}, bounds.intersected(area)});
}

void RasterQueue::Queue(Call call)
{
    calls.push_back(std::move(call));
}

namespace {

void Draw(const queued::RectFill& r, const RasterTarget& band, RasterContext&)
{
    ::FillRect(band, r.device, r.color);
}

void Draw(const queued::ShapeFill& s, const RasterTarget& band, RasterContext& context)
{
    TextureSink fill(band, s.texture, context);
    Scan(s.shape, band.map, band.clip.intersected(QRect(band.clip.left(), s.shape.top, band.clip.width(), s.shape.bottom - s.shape.top)),
         context.scan, fill);
}

void Draw(const queued::LineStroke& l, const RasterTarget& band, RasterContext&)
{
    SolidSink sink(band, l.color);
    WalkLine(l.x1, l.y1, l.x2, l.y2, l.thickness, band.map, band.clip, sink);
}

void Draw(const queued::FrameStroke& f, const RasterTarget& band, RasterContext&)
{
    for (int i = 0; i < f.frame.count; ++i)
        ::FillRect(band, f.frame.parts[i], f.color);
}

// A rectangle fill and the texture fill after it, in one pass.
void DrawFaced(const queued::RectFill& face, const queued::ShapeFill& s, const RasterTarget& band, RasterContext& context)
{
    TextureSink fill(band, s.texture, context);
    FaceSink sink(band, face.device, face.color, fill, fill.Opaque());
    const ScanShape& shape = s.shape;
    const int top = std::min(face.device.top(), shape.edges.empty() ? face.device.top() : shape.top);
    const int bottom = std::max(face.device.bottom() + 1, shape.edges.empty() ? 0 : shape.bottom);
    Scan(shape, band.map, band.clip.intersected(QRect(band.clip.left(), top, band.clip.width(), bottom - top)), context.scan,
         sink);
}

} // namespace

void RasterQueue::Make(QImage& image, const QRegion& within)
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
            const RasterTarget band{&image, map, part.intersected(QRect(part.left(), top, part.width(), rows)), &tuning,
                                    stream};
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const auto* face = std::get_if<queued::RectFill>(&calls[i].drawing);
                const auto* shape = i + 1 < calls.size() ? std::get_if<queued::ShapeFill>(&calls[i + 1].drawing) : nullptr;
                if (face && shape) {
                    DrawFaced(*face, *shape, band, context);
                    ++i;
                    continue;
                }
                std::visit([&](const auto& drawing) { Draw(drawing, band, context); }, calls[i].drawing);
            }
        }
    }
    if (stream)
        pixels::Streamed();
}

QRegion RasterQueue::Damage(const RasterQueue& last) const
{
    if (map != last.map || area != last.area)
        return QRegion(area);
    const auto [next, before] = std::mismatch(calls.begin(), calls.end(), last.calls.begin(), last.calls.end(),
                                              [](const Call& a, const Call& b) { return a.drawing == b.drawing; });
    QRegion damage;
    for (auto c = next; c != calls.end(); ++c)
        damage += c->bounds;
    for (auto c = before; c != last.calls.end(); ++c)
        damage += c->bounds;
    return damage;
}
