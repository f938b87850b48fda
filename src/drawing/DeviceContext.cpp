#include "DeviceContext.h"

#include <QPainter>

#include <algorithm>

namespace {

// A band as large as the per-core cache of the machines measured: smaller bands cost
// more in per-band set-up than they save.
constexpr int bandBytes = 512 << 10;

} // namespace

DeviceContext::DeviceContext(QPaintDevice& device)
    : painter(std::make_unique<QPainter>(&device))
{
}

DeviceContext::~DeviceContext()
{
    MakeDeferred();
}

void DeviceContext::FillSolidRect(int left, int top, int right, int bottom, std::uint32_t rgb)
{
    if (right <= left || bottom <= top)
        return;
    const QRect rect(left, top, right - left, bottom - top);
    SpanTarget target;
    if (PlainTarget(target)) {
        const SolidFill fill{rect, 0xFF000000 | rgb};
        Defer(target, [fill](const SpanTarget& band) { FillRect(band, fill.rect, fill.color); });
        lastFill = fill;
    } else {
        Painter().fillRect(rect, QColor::fromRgb(rgb));
    }
}

bool DeviceContext::PlainTarget(SpanTarget& target)
{
    return PlainImageTarget(*painter, target);
}

void DeviceContext::Defer(const SpanTarget& target, Drawing drawing)
{
    if (target != deferredTarget)
        MakeDeferred();
    deferredTarget = target;
    deferred.push_back(std::move(drawing));
    lastFill.reset();
}

void DeviceContext::DeferOver(const SpanTarget& target, DrawingOver drawing)
{
    if (lastFill && target == deferredTarget) {
        deferred.pop_back();
        Defer(target, [drawing = std::move(drawing), fill = *lastFill](const SpanTarget& band) { drawing(band, &fill); });
    } else {
        Defer(target, [drawing = std::move(drawing)](const SpanTarget& band) { drawing(band, nullptr); });
    }
}

QPainter& DeviceContext::Painter()
{
    MakeDeferred();
    return *painter;
}

void DeviceContext::MakeDeferred()
{
    if (deferred.empty())
        return;
    const QRect area = deferredTarget.clip.intersected(deferredTarget.image->rect());
    const int rows = std::max(1, bandBytes / std::max(1, area.width() * 4));
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        SpanTarget band = deferredTarget;
        band.clip = area.intersected(QRect(area.left(), top, area.width(), rows));
        for (const Drawing& drawing : deferred)
            drawing(band);
    }
    deferred.clear();
    lastFill.reset();
}
