// A scanline fill of polygons with a tiled texture, written straight into a 32-bit image:
// QPainter's texture brush fetches and blends every pixel, where a row of an opaque tiled
// texture can simply be copied, which is about twice as fast. Pixel (x, y) is filled when
// its centre (x + 0.5, y + 0.5) is inside by the fill rule.
#pragma once

#include "geometry/Path.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

struct SpanTarget {
    QImage* image = nullptr;
    // Device pixel of logical (0, 0), and the device rectangle that may be written.
    QPoint offset;
    QRect clip;
};

// Fills the closed figures in `polygons` (logical coordinates, finite) on `target` with
// `texture` tiled from logical (0, 0). The target must be RGB32, ARGB32 or premultiplied
// ARGB32, and the texture RGB32 or premultiplied ARGB32 (then drawn over, not copied; a
// non-premultiplied ARGB32 target takes opaque textures only). Returns false, drawing
// nothing, when these do not hold.
bool FillTiled(const SpanTarget& target, const std::vector<std::vector<QPointF>>& polygons, FillRule rule,
               const QImage& texture);
