/*
 * Draws rectangles, polygons, lines and borders by testing the centre of every clip pixel against
 * the shape, and compares the outcome with that of the raster queue. The four drawing functions
 * share one path: EachPixel supplies centres relative to the map's origin, the map's X and Y bring
 * the shape into that same space, and Put writes the pixels that pass. FirstDifference runs a
 * scene twice, through one adapter that feeds the queue and another that draws at once, each onto
 * its own copy of the background. The queue's image is complete only after Render, so the
 * comparison comes last.
 */
#include "Reference.h"

#include "raster/Context.h"
#include "raster/Queue.h"
#include "reference/DifferingPixels.h"

#include <cmath>
#include <functional>

namespace reference {
namespace {

// Premultiplied "over", one channel at a time, rounded as the raster states.
quint32 Over(quint32 source, quint32 dest)
{
    // Each channel of `dest` is scaled by keep / 255 to the nearest integer without a division.
    // With source alpha 100 and a channel of 200, t is 200 * 155 = 31000 and kept is (31000 + 121
    // + 128) >> 8 = 122. The sum stays within its byte only while no source channel exceeds the
    // source's alpha, as premultiplied colours guarantee.
    const quint32 keep = 255 - (source >> 24);
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 t = ((dest >> shift) & 0xFF) * keep;
        const quint32 kept = (t + (t >> 8) + 0x80) >> 8;
        result |= (((source >> shift) & 0xFF) + kept) << shift;
    }
    return result;
}

// Indexes the row as 32-bit pixels without a bounds check, so the clip must lie inside the image.
void Put(const Target& target, int x, int y, quint32 color)
{
    quint32& pixel = reinterpret_cast<quint32*>(target.image->scanLine(y))[x];
    pixel = (color >> 24) == 255 ? color : Over(color, pixel);
}

// Calls `draw` with every device pixel of the clip, and the centre of the pixel relative
// to the map's origin.
void EachPixel(const Target& target, const std::function<void(int x, int y, double cx, double cy)>& draw)
{
    // The rectangles of a QRegion don't overlap, so each pixel is drawn once; a second visit would
    // blend a translucent colour twice.
    for (const QRect& r : target.clip)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                draw(x, y, x - target.map.origin.x() + 0.5, y - target.map.origin.y() + 0.5);
}

// fmod keeps the sign of `v`, so a negative remainder is moved up by `n`: -3 with n = 8 gives 5.
// `n` must be positive.
int Modulo(double v, int n)
{
    const int m = int(std::fmod(v, n));
    return m < 0 ? m + n : m;
}

} // namespace

void FillRect(const Target& target, double left, double top, double right, double bottom, quint32 opaque)
{
    const DeviceMap& m = target.map;
    // Edges rounded halves up: a centre on the left or top edge is outside, one on the right
    // or bottom edge inside.
    EachPixel(target, [&](int x, int y, double cx, double cy) {
        // With an edge at 2.5, pixel 2 has its centre on it: a fill starting there begins at pixel
        // 3, and one ending there still includes pixel 2. Rectangles that share an edge therefore
        // neither overlap nor leave a gap.
        if (cx > m.X(left) && cx <= m.X(right) && cy > m.Y(top) && cy <= m.Y(bottom))
            Put(target, x, y, opaque);
    });
}

void FillPolygons(const Target& target, const Polygons& polygons, FillRule rule, const QImage& texture)
{
    const DeviceMap& m = target.map;
    EachPixel(target, [&](int x, int y, double cx, double cy) {
        int winding = 0, crossings = 0;
        for (const Polygon& polygon : polygons)
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Point2& from = polygon[i];
                // The last point joins back to the first, so polygons are closed without repeating
                // it.
                const Point2& to = polygon[(i + 1) % polygon.size()];
                const Point2 p{m.X(from.x), m.Y(from.y)}, q{m.X(to.x), m.Y(to.y)};
                // A level edge crosses no row of centres, and would divide by zero in the crossing
                // below.
                if (p.y == q.y)
                    continue;
                const bool down = p.y < q.y;
                const Point2 upper = down ? p : q, lower = down ? q : p;
                // An edge crosses the rows whose centres lie from its upper end to just above its lower one.
                if (!(cy >= upper.y && cy < lower.y))
                    continue;
                const double crossing = upper.x + (cy - upper.y) * ((lower.x - upper.x) / (lower.y - upper.y));
                // Counts the edges at or to the left of the centre, so a centre on a left edge is
                // inside and one on a right edge outside, the opposite of FillRect.
                if (crossing <= cx) {
                    winding += down ? 1 : -1;
                    ++crossings;
                }
            }
        // Inside two nested squares wound the same way, both counts are 2: even-odd leaves a hole
        // there, the winding rule fills it.
        if (rule == FillRule::EvenOdd ? crossings % 2 == 0 : winding == 0)
            return;
        // The floor must come before the conversion to int, which truncates towards zero and would
        // give texel 0 to both sides of the origin. At -0.5, with no fraction and a ratio of 1, it
        // yields -1, which wraps to the last texel.
        const int tx = Modulo(std::floor((cx - m.fraction.x()) / m.ratio), texture.width());
        const int ty = Modulo(std::floor((cy - m.fraction.y()) / m.ratio), texture.height());
        Put(target, x, y, reinterpret_cast<const quint32*>(texture.constScanLine(ty))[tx]);
    });
}

void Line(const Target& target, double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied)
{
    const DeviceMap& m = target.map;
    const double X1 = m.X(x1), Y1 = m.Y(y1), X2 = m.X(x2), Y2 = m.Y(y2);
    const bool steep = std::abs(Y2 - Y1) > std::abs(X2 - X1);
    double u1 = steep ? Y1 : X1, u2 = steep ? Y2 : X2, v1 = steep ? X1 : Y1, v2 = steep ? X2 : Y2;
    // Ordered along the longer axis, a line covers the same pixels whichever end is given first.
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const double slope = u2 > u1 ? (v2 - v1) / (u2 - u1) : 0;
    EachPixel(target, [&](int x, int y, double cx, double cy) {
        const double u = steep ? cy : cx, v = steep ? cx : cy;
        // The far end is excluded, so a line of no length draws nothing.
        if (!(u >= u1 && u < u2))
            return;
        // The first of the pixels across, by its index; v - 0.5 is this pixel's index.
        const double first = std::floor(v1 + (u - u1) * slope + (1 - thickness) / 2.0);
        // Thickness counts device pixels across the shorter axis, unscaled by the map. For a level
        // line at 10.5 and thickness 3, `first` is floor(10.5 - 1) = 9, giving rows 9, 10 and 11.
        if (v - 0.5 >= first && v - 0.5 < first + thickness)
            Put(target, x, y, premultiplied);
    });
}

void Border(const Target& target, double x, double y, double width, double height, int thickness, quint32 premultiplied)
{
    const DeviceMap& m = target.map;
    const double half = thickness / 2.0;
    EachPixel(target, [&](int px, int py, double cx, double cy) {
        const bool outer =
            cx >= m.X(x) - half && cx < m.X(x + width) + half && cy >= m.Y(y) - half && cy < m.Y(y + height) + half;
        // When the box is no wider or no higher than the thickness, this test never holds and the
        // whole outer box is filled.
        const bool inner =
            cx >= m.X(x) + half && cx < m.X(x + width) - half && cy >= m.Y(y) + half && cy < m.Y(y + height) - half;
        if (outer && !inner)
            Put(target, px, py, premultiplied);
    });
}

namespace {

class ThroughRaster : public Calls {
public:
    explicit ThroughRaster(RasterQueue& queue)
        : queue(queue)
    {
    }
    void FillRect(double l, double t, double r, double b, quint32 opaque) override { queue.FillRect(l, t, r, b, opaque); }
    void FillPolygons(const Polygons& polygons, FillRule rule, const QImage& texture) override
    {
        queue.FillShape(polygons, rule, texture);
    }
    void Line(double x1, double y1, double x2, double y2, int thickness, quint32 color) override
    {
        queue.StrokeLine(x1, y1, x2, y2, thickness, color);
    }
    void Border(double x, double y, double w, double h, int thickness, quint32 color) override
    {
        queue.StrokeBorder(x, y, w, h, thickness, color);
    }

private:
    RasterQueue& queue;
};

// Holds its own copy of the target, since it is built from a temporary; the image behind the
// pointer must outlive it.
class ThroughReference : public Calls {
public:
    explicit ThroughReference(const Target& target)
        : target(target)
    {
    }
    void FillRect(double l, double t, double r, double b, quint32 opaque) override
    {
        // The qualification is needed because the member of the same name hides the free function.
        reference::FillRect(target, l, t, r, b, opaque);
    }
    void FillPolygons(const Polygons& polygons, FillRule rule, const QImage& texture) override
    {
        reference::FillPolygons(target, polygons, rule, texture);
    }
    void Line(double x1, double y1, double x2, double y2, int thickness, quint32 color) override
    {
        reference::Line(target, x1, y1, x2, y2, thickness, color);
    }
    void Border(double x, double y, double w, double h, int thickness, quint32 color) override
    {
        reference::Border(target, x, y, w, h, thickness, color);
    }

private:
    Target target;
};

} // namespace

std::optional<QPoint> FirstDifference(const QImage& background, const DeviceMap& map, const QRegion& clip,
                                      const RasterTuning& tuning, const std::function<void(Calls&)>& scene)
{
    QImage fast = background.copy(), slow = background.copy();
    RasterContext context(tuning);
    // Both sides get the clip cut to the image; a clip wholly outside it leaves both copies
    // untouched.
    const QRegion within = clip.intersected(fast.rect());
    RasterQueue queue(map, within.boundingRect(), context);
    ThroughRaster raster(queue);
    scene(raster);
    queue.Render(fast, within);
    ThroughReference reference({&slow, map, clip.intersected(slow.rect())});
    scene(reference);
    // Compares the whole images, so a pixel the raster changes outside the clip counts too.
    const QRegion differing = DifferingPixels(fast, slow);
    if (differing.isEmpty())
        return std::nullopt;
    // The topmost band's leftmost rectangle: the first pixel in rows from the top.
    return differing.begin()->topLeft();
}

} // namespace reference
