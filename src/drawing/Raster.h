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

#include <vector>


class QPainter;

struct SpanTarget {
    QImage* image = nullptr;
    // Device pixel of logical (0, 0), and the device rectangle that may be written.
    QPoint offset;
    QRect clip;

    bool operator==(const SpanTarget&) const = default;
};

// Where the painter writes plainly into an image (whole-pixel offset, one clip rectangle,
// no transform, opacity or compositing of its own), the image and that geometry.
bool PlainImageTarget(QPainter& painter, SpanTarget& target);

// Fills the logical rectangle with an opaque 0xAARRGGBB colour.
void FillRect(const SpanTarget& target, const QRect& rect, quint32 color);

// A shape ready for filling row by row: the edges of its figures, each figure taken as
// closed, that cross the centre of a row of the target it was made for, by first row.
struct ScanEdges {
    struct Edge {
        double x0, y0, slope;
        int first, last;  // rows first <= y < last
        int direction;
    };
    std::vector<Edge> edges;
    FillRule rule = FillRule::EvenOdd;
};

// `path` holds straight lines only, in logical coordinates, finite.
ScanEdges MakeScanEdges(const SpanTarget& target, const Path& path);

// Whether FillTiled draws `texture` on `image`: the image must be RGB32, ARGB32 or
// premultiplied ARGB32, and the texture RGB32 or premultiplied ARGB32 (then drawn over,
// not copied; a non-premultiplied ARGB32 image takes opaque textures only).
bool CanFillTiled(const QImage& image, const QImage& texture);

// An opaque 0xAARRGGBB rectangle, in logical coordinates.
struct SolidFill {
    QRect rect;
    quint32 color = 0;
};

// Fills a shape made for `target`, or for a target differing only by a wider clip, with
// `texture` tiled from logical (0, 0). Returns false, drawing nothing, unless
// CanFillTiled holds. A fill `beneath` is made as if before the shape; beneath an opaque
// texture in the same pass, only where the shape leaves it showing, so that no pixel is
// written twice.
bool FillTiled(const SpanTarget& target, const ScanEdges& shape, const QImage& texture,
               const SolidFill* beneath = nullptr);

// Draws the one-pixel line from (x1, y1) to (x2, y2) (logical coordinates, finite) in an
// opaque 0xAARRGGBB colour: along its major axis every pixel whose centre lies between the
// ends, across it the pixel that the line passes through there.
void DrawThinLine(const SpanTarget& target, double x1, double y1, double x2, double y2, quint32 color);
