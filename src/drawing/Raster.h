// Drawing written straight into a 32-bit image, for the frame a drag repaints at every
// pointer move: a scanline fill with a tiled texture, and thin opaque lines. QPainter's
// texture brush fetches and blends every pixel, where a row of an opaque tiled texture
// can simply be copied, about twice as fast; and its per-call set-up outweighs the few
// hundred pixels of a thin line. A pixel (x, y) is covered when its centre
// (x + 0.5, y + 0.5) is: inside a shape by its fill rule, or, for a line, the nearest
// along the line's minor axis.
#pragma once

#include "geometry/Path.h"

#include <QImage>
#include <QPoint>
#include <QRect>


class QPainter;

struct SpanTarget {
    QImage* image = nullptr;
    // Device pixel of logical (0, 0), and the device rectangle that may be written.
    QPoint offset;
    QRect clip;
};

// Where the painter writes plainly into an image (whole-pixel offset, one clip rectangle,
// no transform, opacity or compositing of its own), the image and that geometry.
bool PlainImageTarget(QPainter& painter, SpanTarget& target);

// Fills the logical rectangle with an opaque 0xAARRGGBB colour.
void FillRect(const SpanTarget& target, const QRect& rect, quint32 color);

// Fills the figures of `path`, straight lines only, each taken as closed (logical
// coordinates, finite) on `target` with
// `texture` tiled from logical (0, 0). The target must be RGB32, ARGB32 or premultiplied
// ARGB32, and the texture RGB32 or premultiplied ARGB32 (then drawn over, not copied; a
// non-premultiplied ARGB32 target takes opaque textures only). Returns false, drawing
// nothing, when these do not hold.
bool FillTiled(const SpanTarget& target, const Path& path, const QImage& texture);

// Draws the one-pixel line from (x1, y1) to (x2, y2) (logical coordinates, finite) in an
// opaque 0xAARRGGBB colour: along its major axis every pixel whose centre lies between the
// ends, across it the pixel that the line passes through there.
void DrawThinLine(const SpanTarget& target, double x1, double y1, double x2, double y2, quint32 color);
