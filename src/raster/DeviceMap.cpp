#include "raster/DeviceMap.h"

#include <cassert>

DeviceMap MakeDeviceMap(double ratio, QPointF offset)
{
    assert(ratio > 0 && ratio <= ratioLimit);
    const double held = ratio > 0 ? std::min(ratio, ratioLimit) : 1;
    const QPoint whole(int(std::floor(offset.x())), int(std::floor(offset.y())));
    return {held, whole, offset - QPointF(whole)};
}

DeviceMap DeviceMapOfPlace(double ratio, QPoint place)
{
    return MakeDeviceMap(ratio, QPointF(place) * ratio);
}

QRect DeviceMap::Area(QSize size) const
{
    const QPointF offset = Offset();
    const int left = NearestBoundary(offset.x()), top = NearestBoundary(offset.y());
    const int right = NearestBoundary(offset.x() + size.width() * ratio);
    const int bottom = NearestBoundary(offset.y() + size.height() * ratio);
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

QRegion DeviceMap::Cover(const QRegion& device) const
{
    const QPointF offset = Offset();
    // Where a logical edge falls on the device, as Area places it.
    auto edge = [&](int v, double from) { return NearestBoundary(v * ratio + from); };
    // The last logical edge at or before device edge v, and the first at or after it: from
    // the quotient, moved until the edges themselves say so.
    auto before = [&](int v, double from) {
        int l = int(std::floor((v - from) / ratio));
        while (edge(l, from) > v)
            --l;
        while (edge(l + 1, from) <= v)
            ++l;
        return l;
    };
    auto after = [&](int v, double from) {
        int l = int(std::ceil((v - from) / ratio));
        while (edge(l, from) < v)
            ++l;
        while (edge(l - 1, from) >= v)
            --l;
        return l;
    };
    QRegion logical;
    for (const QRect& r : device) {
        const int left = before(r.left(), offset.x()), top = before(r.top(), offset.y());
        logical += QRect(left, top, after(r.right() + 1, offset.x()) - left, after(r.bottom() + 1, offset.y()) - top);
    }
    return logical;
}
