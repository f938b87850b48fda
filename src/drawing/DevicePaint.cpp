#include "DevicePaint_p.h"

#include "raster/Queue.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace {

bool Plain32Bit(const QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

DevicePaint::DevicePaint(QPaintDevice& device)
    : painter(std::make_unique<QPainter>(&device))
{
    QPaintEngine* engine = painter->paintEngine();
    if (!painter->isActive() || !engine)
        return;
    // What a paint of a widget has: a scale by the device pixel ratio and an offset.
    const QTransform t = painter->deviceTransform();
    Q_ASSERT(t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0);
    map = MakeDeviceMap(t.m11(), QPointF(t.dx(), t.dy()));
    // The device a widget's painter writes to is its window's backing store, in device pixels.
    landing = engine->paintDevice() ? engine->paintDevice() : &device;
    const QRect whole(0, 0, landing->width(), landing->height());
    const QRegion system = engine->systemClip();
    clip = system.isEmpty() ? QRegion(whole) : system.intersected(whole);
    if (Plain32Bit(landing)) {
        target = static_cast<QImage*>(landing);
    } else {
        scratchArea = clip.boundingRect();
        scratch = QImage(scratchArea.size(), QImage::Format_ARGB32_Premultiplied);
        if (scratch.isNull())
            return;
        scratch.fill(Qt::transparent);
        map = map.From(scratchArea.topLeft());
        clip.translate(-scratchArea.topLeft());
        target = &scratch;
    }
    area = map.Area(QSize(device.width(), device.height())).intersected(target->rect());
}

DevicePaint::~DevicePaint()
{
    if (target && !scratch.isNull()) {
        // One device pixel for one of the scratch image's.
        painter->setWorldTransform(painter->deviceTransform().inverted());
        painter->drawImage(scratchArea.topLeft(), scratch);
    }
}

QRegion DevicePaint::Render(const RasterQueue& queue)
{
    if (!target)
        return {};
    queue.Render(*target, clip);
    return clip.intersected(queue.Area()).translated(scratchArea.topLeft());
}
