#include "DeviceContext.h"

#include "Raster.h"

#include <QPainter>

DeviceContext::DeviceContext(QPaintDevice& device)
    : painter(std::make_unique<QPainter>(&device))
{
}

DeviceContext::~DeviceContext() = default;

void DeviceContext::FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb)
{
    if (right <= left || bottom <= top)
        return;
    SpanTarget target;
    if (PlainImageTarget(*painter, target))
        FillRect(target, QRect(left, top, right - left, bottom - top), 0xFF000000 | rgb);
    else
        painter->fillRect(left, top, right - left, bottom - top, QColor::fromRgb(rgb));
}
