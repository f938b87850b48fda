// What the warp panel must show, pixel by pixel, worked out from first principles and from
// nothing of the product's: no path, no flattening, no scan, no sink. Each device pixel is
// placed by its centre, mapped back into the panel's logical pixels; then
// - the face: the bevel and the white inside, each logical rectangle's edges on the device
//   pixel boundary nearest to them (halves up);
// - the fill: the pixel centre mapped back through the inverse of the perspective map that
//   carries the ellipse's bounding rectangle onto the corners, inside when it lands inside
//   the ellipse's equation on the side of the horizon that holds the rectangle's centre;
//   no fill when three corners lie within a thousandth of a pixel of one line, nor without
//   a texture; the texel the tiling from the panel's logical (0, 0) puts under the centre,
//   drawn over the face;
// - the outline's four sides and the four handles, in black, at the pen's device thickness.
// Where the fill's boundary may fall either way (the band along the curve), a pixel may
// show either of two colours; everywhere else exactly one.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <array>
#include <optional>

namespace oracle {

// The panel as the oracle sees it.
struct Scene {
    QSize size;                    // the panel's logical size
    double ratio = 1;              // device pixels per logical pixel
    QPointF origin;                // where the panel's logical (0, 0) falls in the picture, device pixels
    QRect ellipse;                 // the source ellipse's rectangle, logical pixels
    std::array<QPoint, 4> corners; // upper-left, upper-right, lower-left, lower-right
    QImage texture;                // RGB32 or premultiplied ARGB32; null for none
    QRgb highlight = 0, shadow = 0, face = 0;
};

// Pen widths in logical pixels, as the panel draws them.
inline constexpr double outlineWidth = 1, handleWidth = 2;
inline constexpr int grabSize = 3;

// The band along the curve, in device pixels either side, where the fill may differ from
// the exact ellipse: the warp's flattening tolerance (a quarter of a logical pixel, met after
// the map) on the device, and a 64th of a device pixel for the rounding of the warped points
// to 32-bit floats and of the distance's estimate. Outside the curve the band also holds
// what lies between the ellipse and the four cubic Beziers that stand for it (their
// distance from the centre is at most 1.00028 times the ellipse's there).
double BandWidth(double ratio);
inline constexpr double bezierExcess = 0.00028;

// A pen `width` logical pixels wide, in whole device pixels: its width on the device,
// rounded half away from zero, and at least one.
int DeviceThickness(double width, double ratio);

// "Over" for premultiplied pixels as QPainter draws it: each channel of `dest` times
// (255 - alpha), divided by 255 as t / 255 ~ (t + t / 256 + 128) / 256 (which rounds to
// nearest but for a few products just past a half, where it rounds down), plus the source's.
QRgb Over(QRgb premultipliedSource, QRgb dest);

// The perspective map of `rect`'s corners onto `corners` (upper-left, upper-right,
// lower-left, lower-right) and its inverse, solved from the four correspondences; none
// when three corners lie within a thousandth of a pixel of one line (the triangle's least
// height), or the rectangle is empty.
class Perspective {
public:
    static std::optional<Perspective> Of(const QRectF& rect, const std::array<QPointF, 4>& corners);
    // The source point under `p`, and whether it lies on the side of the horizon that holds
    // the rectangle's centre; the map's derivative there (d source / d p), row by row.
    struct Back {
        long double u, v;
        bool front;
        long double weight, dq_dx, dq_dy; // the inverse's homogeneous weight, and its derivative
        long double du_dx, du_dy, dv_dx, dv_dy;
    };
    Back Inverse(long double x, long double y) const;
    QPointF Forward(long double u, long double v, bool* front = nullptr) const;

private:
    long double h[3][3]{};   // unit square to corners: [x y w] = h * [s t 1]
    long double inv[3][3]{}; // corners to the unit square
    QRectF rect;
    long double centreSign = 1;
};

// Whether the fill covers logical point `p`: the ellipse's equation at its source point, in
// front of the horizon; and whether it lies within `band` of the curve (the distance, signed,
// negative inside, the larger of two first-order estimates), or between the ellipse and the
// Beziers beyond it, where the fill may go either way.
struct FillSample {
    bool front = false;
    bool inside = false;
    bool uncertain = false;
    double distance = 0;
};
FillSample FillAt(const Perspective& map, const QRectF& ellipse, QPointF p, double band);

// Device pixels of a line or a border, by the raster's rules stated afresh: `device` gives
// each end's device coordinates, exact in quarters of a pixel.
struct DevicePoint {
    long long x4, y4; // in quarters of a device pixel
};
// The line's pixels: along its major axis (the one it runs further along, x where equal)
// every pixel whose centre lies in [start, end) of the ends ordered along it; across, at
// that centre, the `thickness` pixels from floor(v + (1 - thickness) / 2), v the line's
// place across there. Calls put(x, y) for each pixel within `clip`. Where v lies exactly on a
// whole number, sums in doubles may round either way: `lowerAtTies` takes the pixels one
// lower there.
template <class Put>
void LinePixels(DevicePoint a, DevicePoint b, int thickness, const QRect& clip, Put&& put, bool lowerAtTies = false);
// The border's pixels: those whose centres lie within [edge - t/2, edge + t/2) of one of the
// rectangle's edges, across the rectangle's extent grown by t/2 the same way.
template <class Put>
void BorderPixels(DevicePoint topLeft, DevicePoint bottomRight, int thickness, const QRect& clip, Put&& put);

// What the panel must show: `expected` everywhere; `either` differs from it only within the
// band, where the fill may go either way; `distance` (device pixels, signed, negative inside)
// for each pixel in the band, and a large value elsewhere.
struct Picture {
    QImage expected, either;
    std::vector<float> distance;
    int bandPixels = 0;
    // Along the warped ellipse within the picture: its length, the band's area (its width
    // each side, the Beziers' excess on the device where the map magnifies it, and a pixel
    // for the pixels it cuts), and that excess at its widest, all in device pixels.
    double curveLength = 0, bandArea = 0, widestBezier = 0;
};
Picture Draw(const Scene& scene, QSize deviceSize);

// Where `shown` differs from the oracle: outside the band, any pixel not `expected`;
// within it, any pixel that is neither colour. And how many took the band's other colour,
// and the farthest of those from the curve.
struct Comparison {
    int wrong = 0;
    QPoint firstWrong;
    QRgb shownAt = 0, expectedAt = 0;
    int tookOther = 0;
    double farthestOther = 0;
};
Comparison Compare(const Picture& picture, const QImage& shown);

// ---- templates

namespace detail {
long long FloorDiv(__int128 n, __int128 d);
}

template <class Put>
void LinePixels(DevicePoint a, DevicePoint b, int thickness, const QRect& clip, Put&& put, bool lowerAtTies)
{
    const bool steep = std::llabs(b.y4 - a.y4) > std::llabs(b.x4 - a.x4);
    long long u1 = steep ? a.y4 : a.x4, v1 = steep ? a.x4 : a.y4;
    long long u2 = steep ? b.y4 : b.x4, v2 = steep ? b.x4 : b.y4;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const long long d = u2 - u1;
    if (d == 0)
        return;
    const int uLow = steep ? clip.top() : clip.left(), uHigh = steep ? clip.bottom() : clip.right();
    const int vLow = steep ? clip.left() : clip.top(), vHigh = steep ? clip.right() : clip.bottom();
    // Centres k + 1/2 with u1 <= 4k + 2 < u2.
    const long long first = std::max<long long>(uLow, detail::FloorDiv(u1 - 2 + 3, 4));
    const long long last = std::min<long long>(uHigh, detail::FloorDiv(u2 - 2 + 3, 4) - 1);
    for (long long k = first; k <= last; ++k) {
        const __int128 c = 4 * __int128(k) + 2;
        // 4 (v + (1 - t) / 2) = (v1 d + (c - u1)(v2 - v1)) / d + 2 (1 - t)
        const __int128 n = __int128(v1) * d + (c - u1) * __int128(v2 - v1) + __int128(2) * (1 - thickness) * d;
        const long long from = detail::FloorDiv(n, __int128(4) * d) - (lowerAtTies && n % (__int128(4) * d) == 0);
        for (long long w = std::max<long long>(from, vLow); w < from + thickness && w <= vHigh; ++w)
            steep ? put(int(w), int(k)) : put(int(k), int(w));
    }
}

template <class Put>
void BorderPixels(DevicePoint topLeft, DevicePoint bottomRight, int thickness, const QRect& clip, Put&& put)
{
    // In quarters: the centre 4k + 2 lies in [e - 2t, e + 2t) when ceil((e - 2t - 2) / 4) <= k.
    auto from = [&](long long e4, long long by) { return -detail::FloorDiv(-(e4 + by - 2), 4); };
    const long long t2 = 2 * thickness;
    const long long left = from(topLeft.x4, -t2), right = from(bottomRight.x4, t2);
    const long long top = from(topLeft.y4, -t2), bottom = from(bottomRight.y4, t2);
    const long long innerLeft = from(topLeft.x4, t2), innerRight = from(bottomRight.x4, -t2);
    const long long innerTop = from(topLeft.y4, t2), innerBottom = from(bottomRight.y4, -t2);
    for (long long y = std::max<long long>(top, clip.top()); y < std::min<long long>(bottom, clip.bottom() + 1LL); ++y)
        for (long long x = std::max<long long>(left, clip.left()); x < std::min<long long>(right, clip.right() + 1LL); ++x) {
            const bool inside = x >= innerLeft && x < innerRight && y >= innerTop && y < innerBottom;
            if (!inside)
                put(int(x), int(y));
        }
}

} // namespace oracle
