#include "Queue.h"

#include "Lines_p.h"
#include "Sinks_p.h"

#include <algorithm>

RasterQueue::RasterQueue(QImage& image, const DeviceMap& map, const QRegion& clip, RasterContext& context)
    : image(image)
    , map(map)
    , clip(clip.intersected(image.rect()))
    , context(context)
{
}

RasterQueue::~RasterQueue()
{
    Make();
}

void RasterQueue::FillRect(double left, double top, double right, double bottom, quint32 opaque)
{
    QueueRectangle();
    const QRect area = clip.boundingRect().translated(-map.origin).adjusted(-1, -1, 1, 1);
    const int l = EdgeAt(map.X(left), area.left(), area.right()), r = EdgeAt(map.X(right), area.left(), area.right());
    const int t = EdgeAt(map.Y(top), area.top(), area.bottom()), b = EdgeAt(map.Y(bottom), area.top(), area.bottom());
    if (l < r && t < b)
        rectangle = Rectangle{QRect(l, t, r - l, b - t).translated(map.origin), opaque};
}

void RasterQueue::FillShape(ScanShape shape, const QImage& texture)
{
    const std::optional<Rectangle> face = std::exchange(rectangle, std::nullopt);
    Queue([this, shape = std::move(shape), texture, face](const RasterTarget& band) {
        TextureSink fill(band, texture, context);
        if (!face) {
            Scan(shape, map, band.clip.intersected(QRect(band.clip.left(), shape.top, band.clip.width(), shape.bottom - shape.top)),
                 context.scan, fill);
            return;
        }
        FaceSink sink(band, face->device, face->color, fill, fill.Opaque());
        const int top = std::min(face->device.top(), shape.edges.empty() ? face->device.top() : shape.top);
        const int bottom = std::max(face->device.bottom() + 1, shape.edges.empty() ? 0 : shape.bottom);
        Scan(shape, map, band.clip.intersected(QRect(band.clip.left(), top, band.clip.width(), bottom - top)), context.scan,
             sink);
    });
}

void RasterQueue::StrokeLine(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    Queue([=, this](const RasterTarget& band) {
        SolidSink sink(band, premultiplied);
        WalkLine(x1, y1, x2, y2, thickness, map, band.clip, sink);
    });
}

void RasterQueue::StrokeFrame(double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    const Frame frame = FrameOf(x, y, width, height, thickness, map, clip.boundingRect());
    Queue([frame, premultiplied](const RasterTarget& band) {
        for (int i = 0; i < frame.count; ++i)
            ::FillRect(band, frame.parts[i], premultiplied);
    });
}

void RasterQueue::QueueRectangle()
{
    if (const std::optional<Rectangle> r = std::exchange(rectangle, std::nullopt))
        queued.push_back([r](const RasterTarget& band) { ::FillRect(band, r->device, r->color); });
}

void RasterQueue::Queue(Drawing drawing)
{
    QueueRectangle();
    queued.push_back(std::move(drawing));
}

void RasterQueue::Make()
{
    QueueRectangle();
    if (queued.empty())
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
            for (const Drawing& drawing : queued)
                drawing(band);
        }
    }
    if (stream)
        pixels::Streamed();
    queued.clear();
}
