/*
 * Collects solid fills in a raster queue, its own or one lent by the caller, and renders its own
 * on destruction.
 */
#include "drawing/DeviceContext.h"

#include "DevicePaint_p.h"
#include "Session_p.h"

#include "geometry/Limit.h"
#include "raster/Context.h"
#include "raster/Queue.h"

DeviceContext::DeviceContext(QPaintDevice& device)
    : paint(std::make_unique<DevicePaint>(device))
{
    if (paint->IsOpen()) {
        ownQueue = std::make_unique<RasterQueue>(paint->Map(), paint->Area(), SessionOrOwnRasterContext(ownContext));
        queue = ownQueue.get();
    }
}

DeviceContext::DeviceContext(RasterQueue& queue)
    : queue(&queue)
{
}

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext()
{
    // A lent queue is not rendered here.
    if (ownQueue)
        paint->Render(*ownQueue);
}

void DeviceContext::FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb)
{
    // Empty and inverted rectangles queue nothing; 0x123456 is queued as opaque 0xFF123456.
    if (queue && right > left && bottom > top)
        queue->FillRect(HeldToLimit(left), HeldToLimit(top), HeldToLimit(right), HeldToLimit(bottom), 0xFF000000 | rgb);
}
