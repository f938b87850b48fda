#include "raster/DeviceMap.h"

DeviceMap MakeDeviceMap(double ratio, QPointF offset)
{
    const QPoint whole(int(std::floor(offset.x())), int(std::floor(offset.y())));
    return {ratio, whole, offset - QPointF(whole)};
}

DeviceMap DeviceMapOfPlace(double ratio, QPoint place)
{
    return MakeDeviceMap(ratio, QPointF(place) * ratio);
}

QRect DeviceMap::Area(QSize size) const
{
    const QPointF offset = Offset();
    // The device pixel boundary nearest to v, halves up.
    auto nearest = [](double v) { return int(std::floor(v + 0.5)); };
    const int left = nearest(offset.x()), top = nearest(offset.y());
    const int right = nearest(offset.x() + size.width() * ratio), bottom = nearest(offset.y() + size.height() * ratio);
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

QRegion DeviceMap::Cover(const QRegion& device) const
{
    const QPointF offset = Offset();
    // Outward by a hair more, lest a quotient rounded onto a whole number hide a pixel.
    constexpr double hair = 1e-9;
    auto low = [&](int v, double from) { return int(std::floor((v - from) / ratio - hair)); };
    auto high = [&](int v, double from) { return int(std::ceil((v - from) / ratio + hair)); };
    QRegion logical;
    for (const QRect& r : device) {
        const int left = low(r.left(), offset.x()), top = low(r.top(), offset.y());
        logical += QRect(left, top, high(r.right() + 1, offset.x()) - left, high(r.bottom() + 1, offset.y()) - top);
    }
    return logical;
}
