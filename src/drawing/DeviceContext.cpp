#include "DeviceContext.h"

#include "Session.h"

#include "raster/Queue.h"

#include <QPaintEngine>
#include <QPainter>

namespace {

bool Plain32Bit(const QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

DeviceContext::DeviceContext(QPaintDevice& device, RasterContext& context)
{
    Open(device, context);
}

DeviceContext::DeviceContext(QPaintDevice& device)
{
    RasterContext* context = SessionRasterContext();
    if (!context)
        context = (ownContext = std::make_unique<RasterContext>()).get();
    Open(device, *context);
}

void DeviceContext::Open(QPaintDevice& device, RasterContext& context)
{
    painter = std::make_unique<QPainter>(&device);
    QPaintEngine* engine = painter->paintEngine();
    if (!painter->isActive() || !engine)
        return;
    // What a paint of a widget has: a scale by the device pixel ratio and an offset.
    const QTransform t = painter->deviceTransform();
    Q_ASSERT(t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0);
    DeviceMap map = MakeDeviceMap(t.m11(), QPointF(t.dx(), t.dy()));
    // The device a widget's painter writes to is its window's backing store, in device pixels.
    QPaintDevice* target = engine->paintDevice() ? engine->paintDevice() : &device;
    const QRect whole(0, 0, target->width(), target->height());
    const QRegion system = engine->systemClip();
    const QRegion clip = system.isEmpty() ? QRegion(whole) : system.intersected(whole);
    if (Plain32Bit(target)) {
        queue = std::make_unique<RasterQueue>(*static_cast<QImage*>(target), map, clip, context);
        return;
    }
    scratchArea = clip.boundingRect();
    scratch = QImage(scratchArea.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return;
    scratch.fill(Qt::transparent);
    map.origin -= scratchArea.topLeft();
    queue = std::make_unique<RasterQueue>(scratch, map, clip.translated(-scratchArea.topLeft()), context);
}

DeviceContext::~DeviceContext()
{
    if (!queue)
        return;
    queue->Make();
    if (!scratch.isNull()) {
        // One device pixel for one of the scratch image's.
        painter->setWorldTransform(painter->deviceTransform().inverted());
        painter->drawImage(scratchArea.topLeft(), scratch);
    }
}

void DeviceContext::FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb)
{
    if (queue && right > left && bottom > top)
        queue->FillRect(left, top, right, bottom, 0xFF000000 | rgb);
}
