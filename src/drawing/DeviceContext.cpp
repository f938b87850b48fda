#include "drawing/DeviceContext.h"

#include "drawing/Session.h"

#include "raster/Queue.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

bool Plain32Bit(const QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

RasterContext& ContextOf(std::unique_ptr<RasterContext>& own)
{
    if (RasterContext* session = SessionRasterContext())
        return *session;
    return *(own = std::make_unique<RasterContext>());
}

// The device pixels of a surface `size` logical pixels large: its edges where Qt puts a
// widget's, each on its nearest device pixel boundary.
QRect AreaOf(QSize size, const DeviceMap& map)
{
    const QPointF offset = QPointF(map.origin) + map.fraction;
    const QTransform t(map.ratio, 0, 0, map.ratio, offset.x(), offset.y());
    return t.map(QRegion(QRect(QPoint(), size))).boundingRect();
}

} // namespace

DeviceContext::DeviceContext(QPaintDevice& device, RasterContext& context)
{
    DeviceMap map;
    if (Open(device, map)) {
        const QRect area = AreaOf(QSize(device.width(), device.height()), map).intersected(QRect(QPoint(), target->size()));
        queue = std::make_unique<RasterQueue>(map, area, context);
    }
}

DeviceContext::DeviceContext(QPaintDevice& device)
    : DeviceContext(device, ContextOf(ownContext))
{
}

DeviceContext::DeviceContext(QSize size, double ratio, QPointF offset)
{
    const DeviceMap map = MakeDeviceMap(ratio, offset);
    queue = std::make_unique<RasterQueue>(map, AreaOf(size, map), ContextOf(ownContext));
}

DeviceContext::~DeviceContext()
{
    Make();
}

bool DeviceContext::Open(QPaintDevice& device, DeviceMap& map)
{
    painter = std::make_unique<QPainter>(&device);
    QPaintEngine* engine = painter->paintEngine();
    if (!painter->isActive() || !engine)
        return false;
    // What a paint of a widget has: a scale by the device pixel ratio and an offset.
    const QTransform t = painter->deviceTransform();
    Q_ASSERT(t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0);
    map = MakeDeviceMap(t.m11(), QPointF(t.dx(), t.dy()));
    // The device a widget's painter writes to is its window's backing store, in device pixels.
    paintDevice = engine->paintDevice() ? engine->paintDevice() : &device;
    const QRect whole(0, 0, paintDevice->width(), paintDevice->height());
    const QRegion system = engine->systemClip();
    clip = system.isEmpty() ? QRegion(whole) : system.intersected(whole);
    if (Plain32Bit(paintDevice)) {
        target = static_cast<QImage*>(paintDevice);
        return true;
    }
    scratchArea = clip.boundingRect();
    scratch = QImage(scratchArea.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return false;
    scratch.fill(Qt::transparent);
    map.origin -= scratchArea.topLeft();
    clip.translate(-scratchArea.topLeft());
    target = &scratch;
    return true;
}

bool DeviceContext::MakeOn(QPaintDevice& device)
{
    if (!queue || target)
        return false;
    DeviceMap map;
    if (!Open(device, map) || target == &scratch || map != queue->Map()) {
        painter.reset();
        target = nullptr;
        scratch = QImage();
        return false;
    }
    Make();
    return true;
}

void DeviceContext::Make()
{
    if (!target || madeOn)
        return;
    queue->Render(*target, clip);
    made = clip.intersected(queue->Area()).translated(scratchArea.topLeft());
    madeOn = paintDevice;
    if (!scratch.isNull()) {
        // One device pixel for one of the scratch image's.
        painter->setWorldTransform(painter->deviceTransform().inverted());
        painter->drawImage(scratchArea.topLeft(), scratch);
    }
    painter.reset();
}

void DeviceContext::FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb)
{
    if (queue && right > left && bottom > top)
        queue->FillRect(left, top, right, bottom, 0xFF000000 | rgb);
}

QRegion DeviceContext::Damage(const DeviceContext& last) const
{
    if (!queue)
        return {};
    return last.queue ? queue->Damage(*last.queue) : QRegion(queue->Area());
}

QRect DeviceContext::Area() const
{
    return queue ? queue->Area() : QRect();
}

QRegion DeviceContext::Cover(const QRegion& device) const
{
    if (!queue)
        return {};
    const DeviceMap& map = queue->Map();
    const QPointF offset = QPointF(map.origin) + map.fraction;
    // Outward by a hair more, lest a quotient rounded onto a whole number hide a pixel.
    constexpr double hair = 1e-9;
    auto low = [&](int v, double from) { return int(std::floor((v - from) / map.ratio - hair)); };
    auto high = [&](int v, double from) { return int(std::ceil((v - from) / map.ratio + hair)); };
    QRegion logical;
    for (const QRect& r : device) {
        const int left = low(r.left(), offset.x()), top = low(r.top(), offset.y());
        logical += QRect(left, top, high(r.right() + 1, offset.x()) - left, high(r.bottom() + 1, offset.y()) - top);
    }
    return logical;
}
