// The calls a raster queue keeps, as values: equal calls on one map draw the same pixels,
// which is what lets two queues be paired call by call (Pairing.cpp).
#pragma once

#include "Damage_p.h"
#include "Lines_p.h"
#include "Scan_p.h"

#include "raster/Queue.h"

#include <QImage>

#include <optional>
#include <variant>
#include <vector>

namespace queued {

// The calls as queued, with what each draws from.
struct RectFill {
    QRect device;
    quint32 color;
    bool operator==(const RectFill&) const = default;
};
struct ShapeFill {
    ScanShape shape;
    QImage texture;
    bool operator==(const ShapeFill&) const = default;
};
struct LineStroke {
    double x1, y1, x2, y2;
    int thickness;
    quint32 color;
    bool operator==(const LineStroke&) const = default;
};
struct BorderStroke {
    Border border;
    quint32 color;
    bool operator==(const BorderStroke&) const = default;
};

} // namespace queued

struct RasterQueue::Call {
    std::variant<queued::RectFill, queued::ShapeFill, queued::LineStroke, queued::BorderStroke> operation;
    // The pixels it writes within an area, normalized, once damage has asked for them: the
    // next recording's damage asks again for those of a call it changes.
    mutable std::optional<QRect> pixelsIn;
    mutable std::vector<Run> pixels;
};
