/*
 * Turns path fills, lines and rectangle outlines into entries of the device context's raster
 * queue. Each drawing call gets the queue first, then checks its arguments, and returns a failure
 * as well as recording it on the object.
 */
#include "drawing/Graphics.h"

#include "geometry/Clip.h"
#include "geometry/Flatten.h"
#include "geometry/Limit.h"
#include "raster/Queue.h"

TGPGraphics::TGPGraphics(HDC hdc)
    : hdc(hdc)
{
    if (IsUsable() && !hdc)
        SetStatus(InvalidParameter);
}

RasterQueue* TGPGraphics::Queue(Status& failure)
{
    RasterQueue* queue = IsUsable() && hdc ? hdc->Queue() : nullptr;
    // A usable object without a queue reports InvalidParameter, an unusable one
    // GdiplusNotInitialized.
    if (!queue)
        failure = SetStatus(IsUsable() ? InvalidParameter : GdiplusNotInitialized);
    return queue;
}

Status TGPGraphics::FillPath(const TGPTextureBrush* brush, const TGPGraphicsPath* path)
{
    Status failure = Ok;
    RasterQueue* queue = Queue(failure);
    if (!queue)
        return failure;
    if (!brush || !path || brush->Texture().isNull())
        return SetStatus(InvalidParameter);
    const Path& data = path->Data();
    queue->FillShape(FlattenPath(data, FlatnessDefault), data.fillRule, brush->Texture());
    return Ok;
}

Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2)
{
    Status failure = Ok;
    RasterQueue* queue = Queue(failure);
    if (!queue)
        return failure;
    if (!pen || !Finite({x1, y1, x2, y2}))
        return SetStatus(InvalidParameter);
    Point2 a{x1, y1}, b{x2, y2};
    // A segment that ClipSegment rejects queues nothing, and the call still succeeds.
    if (ClipSegment(a, b))
        queue->StrokeLine(a.x, a.y, b.x, b.y, queue->Map().Thickness(pen->GetWidth()), qPremultiply(pen->GetColor()));
    return Ok;
}

Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float width, float height)
{
    Status failure = Ok;
    RasterQueue* queue = Queue(failure);
    if (!queue)
        return failure;
    // The far edges are checked too, since finite floats can add up to infinity, as 3e38 + 3e38
    // does.
    if (!pen || !Finite({x, y, width, height}) || !Finite({x + width, y + height}))
        return SetStatus(InvalidParameter);
    // A negative size draws nothing and is no error; zero goes on to the queue.
    if (width < 0 || height < 0)
        return Ok;
    const double left = HeldToLimit(x), top = HeldToLimit(y);
    const double right = HeldToLimit(double(x) + width), bottom = HeldToLimit(double(y) + height);
    // The size comes from the held edges, so it agrees with them when one was moved to the limit.
    queue->StrokeBorder(left, top, right - left, bottom - top, queue->Map().Thickness(pen->GetWidth()),
                        qPremultiply(pen->GetColor()));
    return Ok;
}
