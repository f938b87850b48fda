/*
 * Works out the colour each device pixel of a scene's panel should have, and counts where a shown
 * image departs from it. Perspective maps the ellipse's rectangle onto four corners and back; Draw
 * takes pixel centres back through it, and FillAt tells which side of the ellipse they fall on and
 * whether that is too close to call. Draw keeps two images, the expected one and one with the
 * other permissible colour at the close pixels, and Compare accepts either. Alpha 0 in the
 * expected image marks pixels outside the panel, which the black lines and Compare pass over.
 */
#include "PanelOracle.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace oracle {

namespace detail {

// Rounds down where C++ division rounds towards zero: for -7 / 2, q is -3, and -3 * 2 = -6 is
// above -7, so the result is -4. The divisor must not be zero, and the quotient must fit a long
// long.
long long FloorDiv(__int128 n, __int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 q = n / d;
    return (long long)(q * d > n ? q - 1 : q);
}

} // namespace detail

namespace {

using Real = long double;

// The least height of the triangle abc: twice its area over its longest side.
Real LeastHeight(QPointF a, QPointF b, QPointF c)
{
    const Real ux = b.x() - a.x(), uy = b.y() - a.y(), vx = c.x() - a.x(), vy = c.y() - a.y();
    const Real longest = std::max({std::hypot(ux, uy), std::hypot(vx, vy), std::hypot(vx - ux, vy - uy)});
    // Three coincident points have no side to divide by; they report height 0, which
    // Perspective::Of refuses as too thin.
    return longest > 0 ? std::abs(ux * vy - uy * vx) / longest : 0;
}

Real Det2(Real a, Real b, Real c, Real d)
{
    return a * d - b * c;
}

DevicePoint OnDevice(QPointF logical, const Scene& scene)
{
    // Counting in quarters of a device pixel keeps positions whole: at ratio 1.25 and origin 0.5,
    // logical 3 gives 4 * (3.75 + 0.5) = 17.
    const double x4 = 4 * (logical.x() * scene.ratio + scene.origin.x());
    const double y4 = 4 * (logical.y() * scene.ratio + scene.origin.y());
    // The scenes' ratios and origins put every whole logical point on a quarter of a pixel.
    Q_ASSERT(x4 == std::round(x4) && y4 == std::round(y4));
    return {std::llround(x4), std::llround(y4)};
}

// The logical column (or row) whose device pixels hold device column i: the one whose edges,
// each on its nearest device pixel boundary (halves up), lie about it.
int LogicalAt(int i, double ratio, double origin)
{
    // floor(k ratio + origin + 1/2) <= i exactly when k < (i + 1/2 - origin) / ratio.
    return int(std::ceil((i + 0.5 - origin) / ratio)) - 1;
}

QRgb FaceAt(const Scene& scene, int k, int l)
{
    const int w = scene.size.width(), h = scene.size.height();
    // Shadow is tested before highlight, so the top right and bottom left corner pixels, which lie
    // on both kinds of edge, are shadow.
    if (k == w - 1 || (l == h - 1 && k < w - 1))
        return scene.shadow;
    if (l == 0 || k == 0)
        return scene.highlight;
    return scene.face;
}

// The length of the segment's part within `rect` (Liang and Barsky's clip).
double LengthWithin(QPointF a, QPointF b, const QRectF& rect)
{
    double from = 0, to = 1;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double low[2] = {rect.left() - a.x(), rect.top() - a.y()}, high[2] = {rect.right() - a.x(), rect.bottom() - a.y()};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to this pair of sides is either wholly outside them or not limited by
        // them, and has no crossing to divide for.
        if (d[k] == 0) {
            if (low[k] > 0 || high[k] < 0)
                return 0;
            continue;
        }
        // A segment running leftwards or upwards meets the high side first, hence the min and max.
        const double t0 = low[k] / d[k], t1 = high[k] / d[k];
        from = std::max(from, std::min(t0, t1));
        to = std::min(to, std::max(t0, t1));
    }
    return to > from ? (to - from) * std::hypot(d[0], d[1]) : 0;
}

int Wrap(long long v, int n)
{
    // The remainder takes the sign of v: -1 % 8 is -1, which becomes 7. n must be positive.
    const long long m = v % n;
    return int(m < 0 ? m + n : m);
}

} // namespace

double BandWidth(double ratio)
{
    // In device pixels: 0.515625 at ratio 2. Draw divides by the ratio before handing it to
    // FillAt, which works in logical units.
    return 0.25 * ratio + 1.0 / 64;
}

int DeviceThickness(double width, double ratio)
{
    // A width of 1 at ratio 0.4 rounds to 0 and is raised to 1; at ratio 1.5 it becomes 2.
    return std::max(1, int(std::round(width * ratio)));
}

QRgb Over(QRgb source, QRgb dest)
{
    // The source channel is added unscaled, so its colour counts as already multiplied by its
    // alpha.
    const unsigned keep = 255 - qAlpha(source);
    auto channel = [&](int shift) {
        const unsigned d = (dest >> shift) & 0xFF, s = (source >> shift) & 0xFF;
        // The shifts divide by 255 to the nearest whole: d = 200 and keep = 127 give t = 25400,
        // and (25400 + 99 + 128) >> 8 = 100, where 25400 / 255 is about 99.6.
        const unsigned t = d * keep;
        return (s + ((t + (t >> 8) + 128) >> 8)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

std::optional<Perspective> Perspective::Of(const QRectF& rect, const std::array<QPointF, 4>& corners)
{
    // The negated comparison refuses a NaN size too; Forward divides by both sides.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return std::nullopt;
    const auto& [ul, ur, ll, lr] = corners;
    constexpr Real thinnest = 1e-3L;
    // Each triangle is three neighbouring corners, going round the outline although ll is stored
    // before lr. Refusing three corners nearly in line also keeps den, twice the area of ur, lr,
    // ll in size, away from zero.
    if (LeastHeight(ul, ur, lr) <= thinnest || LeastHeight(ur, lr, ll) <= thinnest || LeastHeight(lr, ll, ul) <= thinnest
        || LeastHeight(ll, ul, ur) <= thinnest)
        return std::nullopt;
    // The unit square's (0, 0), (1, 0), (1, 1), (0, 1) onto ul, ur, lr, ll: x = (a s + b t + c)
    // / (g s + h t + 1), and y alike.
    const Real x0 = ul.x(), y0 = ul.y(), x1 = ur.x(), y1 = ur.y(), x2 = lr.x(), y2 = lr.y(), x3 = ll.x(), y3 = ll.y();
    const Real sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const Real dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const Real den = Det2(dx1, dx2, dy1, dy2);
    // Cramer's rule. Corners (0, 0), (4, 0), (3, 2), (1, 2) round the outline give sx = -2, sy = 0
    // and den = -4, so g = 0 and hh = 1: the divisor grows from 1 at the top to 2 at the bottom. A
    // parallelogram has sx = sy = 0, which leaves the map affine.
    const Real g = Det2(sx, dx2, sy, dy2) / den, hh = Det2(dx1, sx, dy1, sy) / den;
    Perspective p;
    p.rect = rect;
    const Real m[3][3] = {{x1 - x0 + g * x1, x3 - x0 + hh * x3, x0}, {y1 - y0 + g * y1, y3 - y0 + hh * y3, y0}, {g, hh, 1}};
    std::copy(&m[0][0], &m[0][0] + 9, &p.h[0][0]);
    const Real det = m[0][0] * Det2(m[1][1], m[1][2], m[2][1], m[2][2]) - m[0][1] * Det2(m[1][0], m[1][2], m[2][0], m[2][2])
        + m[0][2] * Det2(m[1][0], m[1][1], m[2][0], m[2][1]);
    if (!std::isfinite(det) || det == 0)
        return std::nullopt;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of m[c][r], transposed into place.
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            // The cyclic indices already carry the cofactors' signs, so no alternating sign is
            // applied.
            p.inv[r][c] = Det2(m[r0][c0], m[r0][c1], m[r1][c0], m[r1][c1]) / det;
        }
    // The sign of the forward divisor at the square's middle, s = t = 1/2. Inverse and Forward
    // compare with it to tell that side of the horizon from the other.
    p.centreSign = (g + hh) / 2 + 1 > 0 ? 1 : -1;
    return p;
}

Perspective::Back Perspective::Inverse(long double x, long double y) const
{
    const Real s = inv[0][0] * x + inv[0][1] * y + inv[0][2];
    const Real t = inv[1][0] * x + inv[1][1] * y + inv[1][2];
    const Real q = inv[2][0] * x + inv[2][1] * y + inv[2][2];
    // On the horizon q is 0 and these are not finite; front is then false, so callers test it
    // before using the rest.
    const Real su = s / q, tv = t / q;
    // The source point's weight under the map is 1 / q.
    const Real w = rect.width(), hgt = rect.height();
    // The last four are the quotient rule, d(s / q)/dx = (ds/dx - su * dq/dx) / q, scaled from the
    // unit square to the rectangle.
    return {rect.left() + w * su,
            rect.top() + hgt * tv,
            q * centreSign > 0,
            q,
            inv[2][0],
            inv[2][1],
            w * (inv[0][0] - su * inv[2][0]) / q,
            w * (inv[0][1] - su * inv[2][1]) / q,
            hgt * (inv[1][0] - tv * inv[2][0]) / q,
            hgt * (inv[1][1] - tv * inv[2][1]) / q};
}

QPointF Perspective::Forward(long double u, long double v, bool* front) const
{
    const Real s = (u - rect.left()) / rect.width(), t = (v - rect.top()) / rect.height();
    const Real x = h[0][0] * s + h[0][1] * t + h[0][2], y = h[1][0] * s + h[1][1] * t + h[1][2];
    const Real w = h[2][0] * s + h[2][1] * t + h[2][2];
    if (front)
        *front = w * centreSign > 0;
    return {double(x / w), double(y / w)};
}

// Estimates the distance from p to the mapped ellipse twice, each time as a value over its
// gradient, and calls p uncertain when both put it near the curve. p and band are in logical
// units.
FillSample FillAt(const Perspective& map, const QRectF& ellipse, QPointF p, double band)
{
    const Perspective::Back back = map.Inverse(p.x(), p.y());
    if (!back.front)
        return {};
    const Real cx = ellipse.center().x(), cy = ellipse.center().y(), a = ellipse.width() / 2, b = ellipse.height() / 2;
    // The distance from the centre, as a fraction of the ellipse's there, and its derivative
    // through the inverse map: their quotient is the distance from the curve, exact where
    // the map is affine.
    const Real nu = (back.u - cx) / a, nv = (back.v - cy) / b, rho = std::hypot(nu, nv);
    const Real f = rho - 1;
    // At the centre rho has no direction, so the slopes are set to 0; the rho > 0 test below then
    // keeps the centre from being uncertain.
    const Real fu = rho > 0 ? nu / (a * rho) : 0, fv = rho > 0 ? nv / (b * rho) : 0;
    const Real gx = fu * back.du_dx + fv * back.dv_dx, gy = fu * back.du_dy + fv * back.dv_dy;
    const Real gradient = std::hypot(gx, gy);
    // The same from the conic's equation in the plane, q^2 (rho^2 - 1) with q the inverse
    // map's weight, which holds where the map passes through infinity (there rho grows
    // without bound, and its quotient alone would place the curve).
    const Real q = back.weight, e = q * q * (rho * rho - 1);
    // The product rule on q^2 (rho^2 - 1), where gx is already the slope of rho.
    const Real ex = 2 * q * (rho * rho - 1) * back.dq_dx + 2 * q * q * rho * gx;
    const Real ey = 2 * q * (rho * rho - 1) * back.dq_dy + 2 * q * q * rho * gy;
    const Real conicGradient = std::hypot(ex, ey);
    // bezierExcess, a share of the radius, widens the band outwards alone, hence f >= 0.
    const bool nearRho = std::abs(f / gradient) <= band || (f >= 0 && f <= band * gradient + bezierExcess);
    const bool nearConic = std::abs(e / conicGradient) <= band
        || (e >= 0 && e <= band * conicGradient + q * q * ((1 + bezierExcess) * (1 + bezierExcess) - 1));
    // The larger of the two estimates is reported, negative inside the curve.
    return {true, f < 0, rho > 0 && nearRho && nearConic,
            double(std::copysign(std::max(std::abs(f / gradient), std::abs(e / conicGradient)), f))};
}

Picture Draw(const Scene& scene, QSize deviceSize)
{
    Picture picture;
    picture.expected = QImage(deviceSize, QImage::Format_ARGB32);
    picture.expected.fill(0);
    picture.distance.assign(size_t(deviceSize.width()) * deviceSize.height(), 1e9f);
    const double r = scene.ratio;
    const QRectF rect(scene.ellipse);
    std::array<QPointF, 4> corners;
    std::copy(scene.corners.begin(), scene.corners.end(), corners.begin());
    // With no texture, or corners that Of refuses, there is no fill, but the face, outline and
    // handles are still drawn.
    const std::optional<Perspective> map = scene.texture.isNull() ? std::nullopt : Perspective::Of(rect, corners);
    const Real cx = rect.center().x(), cy = rect.center().y(), a = rect.width() / 2, b = rect.height() / 2;
    const double band = BandWidth(r);

    std::vector<int> columns(size_t(deviceSize.width())), rows(size_t(deviceSize.height()));
    for (int i = 0; i < deviceSize.width(); ++i)
        columns[size_t(i)] = LogicalAt(i, r, scene.origin.x());
    for (int j = 0; j < deviceSize.height(); ++j)
        rows[size_t(j)] = LogicalAt(j, r, scene.origin.y());
    picture.either = picture.expected;
    for (int j = 0; j < deviceSize.height(); ++j) {
        auto* expected = reinterpret_cast<QRgb*>(picture.expected.scanLine(j));
        auto* either = reinterpret_cast<QRgb*>(picture.either.scanLine(j));
        const int l = rows[size_t(j)];
        const double y = (j + 0.5 - scene.origin.y()) / r;
        for (int i = 0; i < deviceSize.width(); ++i) {
            const int k = columns[size_t(i)];
            if (k < 0 || k >= scene.size.width() || l < 0 || l >= scene.size.height())
                continue; // not the panel's
            const QRgb face = FaceAt(scene, k, l);
            expected[i] = either[i] = face;
            if (!map)
                continue;
            const double x = (i + 0.5 - scene.origin.x()) / r;
            const FillSample sample = FillAt(*map, rect, {x, y}, band / r);
            if (!sample.front)
                continue;
            // The texture tiles from the panel's logical origin by the pixel's centre, not by k
            // and l: at ratio 1.5 and origin 0, device column 1 has x = 1 and takes texture column
            // 1, while its face comes from logical column 0.
            const QRgb filled = Over(scene.texture.pixel(Wrap((long long)std::floor(x), scene.texture.width()),
                                                         Wrap((long long)std::floor(y), scene.texture.height())),
                                     face);
            if (sample.inside)
                expected[i] = filled;
            // Near the curve the other side's colour is allowed as well; elsewhere both images
            // agree.
            if (sample.uncertain) {
                either[i] = sample.inside ? face : filled;
                picture.distance[size_t(j) * deviceSize.width() + i] = float(sample.distance * r);
                ++picture.bandPixels;
            }
        }
    }
    // The outline's sides, then the handles, in opaque black over everything.
    const QRect clip(QPoint(), deviceSize);
    // Writing both images leaves no second choice under a line, even within the band.
    auto black = [&](int x, int y) {
        if (qAlpha(picture.expected.pixel(x, y)) == 0)
            return;
        picture.expected.setPixel(x, y, 0xFF000000);
        picture.either.setPixel(x, y, 0xFF000000);
    };
    const int outline = DeviceThickness(outlineWidth, r), handle = DeviceThickness(handleWidth, r);
    const auto& c = scene.corners;
    // Corners are stored row by row, so 0, 1, 3, 2 goes round the outline without taking a
    // diagonal.
    for (const auto& [from, to] : {std::pair{c[0], c[1]}, {c[1], c[3]}, {c[3], c[2]}, {c[2], c[0]}})
        LinePixels(OnDevice(from, scene), OnDevice(to, scene), outline, clip, black);
    for (const QPoint& corner : c)
        BorderPixels(OnDevice(corner - QPoint(grabSize, grabSize), scene), OnDevice(corner + QPoint(grabSize, grabSize), scene),
                     handle, clip, black);

    if (map) {
        // Along the curve within the picture, in pieces short enough on the device, halved
        // where the map magnifies and about the horizon: its length, and the band's area
        // there, with a pixel more for the pixels it cuts.
        const QRectF within = QRectF(clip).adjusted(-1, -1, 1, 1);
        struct At {
            Real angle;
            QPointF device;
            bool front;
        };
        auto at = [&](Real angle) {
            bool front = false;
            const QPointF p = map->Forward(cx + a * std::cos(angle), cy + b * std::sin(angle), &front);
            return At{angle, p * r + scene.origin, front};
        };
        auto add = [&](const At& from, const At& to) {
            const double step = LengthWithin(from.device, to.device, within);
            if (step == 0)
                return;
            const QPointF p = (to.device - scene.origin) / r;
            const Perspective::Back back = map->Inverse(p.x(), p.y());
            // On the curve rho is 1, so the slopes need no division by it as they do in FillAt.
            const Real nu = (back.u - cx) / a, nv = (back.v - cy) / b, fu = nu / a, fv = nv / b;
            const Real gradient = std::hypot(fu * back.du_dx + fv * back.dv_dx, fu * back.du_dy + fv * back.dv_dy) / r;
            const double bezier = double(bezierExcess / gradient);
            picture.curveLength += step;
            // The band lies on both sides of the curve, the Bezier allowance on one. At ratio 1
            // the width is 2 * 0.265625 + 2 = 2.53125 pixels, plus that allowance.
            picture.bandArea += step * (2 * band + 2 + bezier);
            picture.widestBezier = std::max(picture.widestBezier, bezier);
        };
        // Both ends must lie past the same side; the 64 pixel margin leaves room for the curve to
        // bow between them.
        auto beyond = [&](QPointF p, QPointF q) {
            const QRectF far = within.adjusted(-64, -64, 64, 64);
            return (p.x() < far.left() && q.x() < far.left()) || (p.x() > far.right() && q.x() > far.right())
                || (p.y() < far.top() && q.y() < far.top()) || (p.y() > far.bottom() && q.y() > far.bottom());
        };
        // Halves a piece until its ends are within 2 pixels of each other. It is a std::function
        // because it calls itself.
        std::function<void(const At&, const At&, int)> walk = [&](const At& from, const At& to, int depth) {
            if (!from.front && !to.front)
                return;
            if (from.front && to.front) {
                if (beyond(from.device, to.device))
                    return;
                if (depth == 0 || std::hypot(to.device.x() - from.device.x(), to.device.y() - from.device.y()) <= 2) {
                    add(from, to);
                    return;
                }
            }
            // One end is still beyond the horizon, where its device point means nothing, so this
            // last sliver is left out.
            if (depth == 0)
                return;
            const At middle = at((from.angle + to.angle) / 2);
            walk(from, middle, depth - 1);
            walk(middle, to, depth - 1);
        };
        // Starting from 4096 pieces matters because walk judges a piece by its ends alone.
        constexpr int steps = 1 << 12;
        At last = at(0);
        for (int s = 1; s <= steps; ++s) {
            const At next = at(2 * 3.14159265358979323846L * s / steps);
            walk(last, next, 30);
            last = next;
        }
    }
    return picture;
}

Comparison Compare(const Picture& picture, const QImage& shown)
{
    // shown must have the picture's size, since its width also indexes the distances.
    Comparison result;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb expected = picture.expected.pixel(x, y);
            if (qAlpha(expected) == 0)
                continue;
            // Alpha is forced to opaque, so the comparison is of colour alone.
            const QRgb pixel = shown.pixel(x, y) | 0xFF000000;
            if (pixel == expected)
                continue;
            // Reached just when the colour is not the expected one, so a match here means the
            // pixel took the band's other side.
            if (pixel == picture.either.pixel(x, y)) {
                ++result.tookOther;
                result.farthestOther =
                    std::max(result.farthestOther, double(std::abs(picture.distance[size_t(y) * shown.width() + x])));
                continue;
            }
            // Details are kept for the first wrong pixel in row order; later ones are counted.
            if (result.wrong++ == 0) {
                result.firstWrong = {x, y};
                result.shownAt = pixel;
                result.expectedAt = expected;
            }
        }
    return result;
}

} // namespace oracle
