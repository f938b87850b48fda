// Lines and rectangle outlines of a whole number of device pixels' thickness, with flat caps.
#pragma once

#include "Scan_p.h"

#include <algorithm>
#include <array>
#include <cmath>

// The line from (x1, y1) to (x2, y2), logical coordinates, finite, `thickness` device pixels
// thick: along its major axis (the one it runs further along on the device) every pixel
// whose centre lies between the ends, [first, last); across it, at that pixel's centre, the
// `thickness` pixels whose centres lie nearest the line, from floor(v + (1 - thickness) / 2)
// on, where v is the line's place across there. Its spans within `area` go to the sink.
// `Sink` is a SpanSink, or a class with its Block: a sink of a final class is called
// directly, with no virtual call for each run.
template <class Sink>
void WalkLine(double x1, double y1, double x2, double y2, int thickness, const DeviceMap& map, const QRect& area, Sink& sink);

// The outline of the rectangle (x, y, width, height), logical coordinates, finite, drawn
// `thickness` device pixels wide centred on its edges: the device pixels whose centres lie
// within half of that of an edge, from edge - thickness / 2 on and short of edge +
// thickness / 2, on every side (the outer side included on the left and top, the inner one
// on the right and bottom), so that each band is `thickness` pixels wide. Up to four
// device rectangles, held to within a pixel of `area`; `count` says how many.
struct Border {
    std::array<QRect, 4> parts;
    int count = 0;

    bool operator==(const Border&) const = default;
};
Border BorderOf(double x, double y, double width, double height, int thickness, const DeviceMap& map, const QRect& area);

namespace line {

// Hands the sink runs of pixels as blocks: along the major axis u, `length` pixels from u,
// `thickness` pixels across from `across`, held to the area across.
template <class Sink>
struct Blocks {
    bool steep;
    int thickness, vLow, vHigh;
    QPoint origin;
    Sink& sink;

    void Put(int u, int across, int length) const
    {
        const int from = std::max(across, vLow), to = std::min(across + thickness, vHigh);
        if (from >= to)
            return;
        if (steep)
            sink.Block(from + origin.x(), u + origin.y(), to - from, length);
        else
            sink.Block(u + origin.x(), from + origin.y(), length, to - from);
    }
};

} // namespace line

template <class Sink>
void WalkLine(double x1, double y1, double x2, double y2, int thickness, const DeviceMap& map, const QRect& area, Sink& sink)
{
    if (area.isEmpty())
        return;
    const double X1 = map.X(x1), Y1 = map.Y(y1), X2 = map.X(x2), Y2 = map.Y(y2);
    const bool steep = std::abs(Y2 - Y1) > std::abs(X2 - X1);
    // Walk the major axis as u, with v across it, relative to the origin.
    double u1 = steep ? Y1 : X1, u2 = steep ? Y2 : X2, v1 = steep ? X1 : Y1, v2 = steep ? X2 : Y2;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const QRect r = area.translated(-map.origin);
    const int uLow = steep ? r.top() : r.left(), uHigh = (steep ? r.bottom() : r.right()) + 1;
    const int vLow = steep ? r.left() : r.top(), vHigh = (steep ? r.right() : r.bottom()) + 1;
    int first = PixelAt(u1, uLow, uHigh);
    int last = PixelAt(u2, uLow, uHigh);
    const double slope = u2 > u1 ? (v2 - v1) / (u2 - u1) : 0;
    const double shift = (1 - thickness) / 2.0;
    const line::Blocks<Sink> blocks{steep, thickness, vLow, vHigh, map.origin, sink};
    if (slope == 0) {
        // Upright: the same pixels across all along, one block.
        const double across = std::floor(v1 + shift);
        if (first < last && across + thickness > vLow && across < vHigh)
            blocks.Put(first, int(across), last - first);
        return;
    }
    // Along the axis, only where the line is within the area across it, give or take its
    // thickness and two pixels: a band of rows leaves a flat line few columns. Only for ends
    // within deviceLimit, where this is exact to far less than a pixel.
    if (std::max({std::abs(u1), std::abs(u2), std::abs(v1), std::abs(v2)}) <= deviceLimit) {
        const double margin = 2 + thickness;
        const double a = u1 + (vLow - margin - v1) / slope, b = u1 + (vHigh + margin - v1) / slope;
        first = std::max(first, int(std::clamp(std::min(a, b), double(first), double(last))));
        last = std::min(last, int(std::clamp(std::max(a, b), double(first), double(last))));
    }
    // Where the line is across at pixel u's centre. It only rises, or only falls, with u,
    // rounding included, so the pixels with one first pixel across are consecutive.
    auto at = [&](int u) { return v1 + (u + 0.5 - u1) * slope + shift; };
    // Pixels far across are left out before the conversion to int can overflow.
    const double low = vLow - thickness, high = vHigh;
    for (int u = first; u < last;) {
        const double v = at(u);
        if (v < low || v >= high) {
            ++u;
            continue;
        }
        // Floor without a library call: this runs for every run along the line.
        const int across = int(v) - (v < int(v));
        if (std::abs(slope) >= 0.5) {
            // Runs of a pixel or two: not worth finding their ends.
            blocks.Put(u++, across, 1);
            continue;
        }
        // The run ends where the line passes into the next pixel across: guessed from the
        // slope, then settled by the same sums that place each pixel.
        auto same = [&](int w) {
            const double a = at(w);
            return a >= across && a < across + 1;
        };
        const double guess = std::ceil(u1 - 0.5 + ((slope > 0 ? across + 1 : across) - shift - v1) / slope);
        int end = guess > u + 1 ? (guess < last ? int(guess) : last) : u + 1;
        while (end < last && same(end))
            ++end;
        while (end > u + 1 && !same(end - 1))
            --end;
        blocks.Put(u, across, end - u);
        u = end;
    }
}
