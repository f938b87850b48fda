// Lines and rectangle outlines of a whole number of device pixels' thickness, with flat caps.
#pragma once

#include "Scan.h"

#include <array>

// The line from (x1, y1) to (x2, y2), logical coordinates, finite, `thickness` device pixels
// thick: along its major axis (the one it runs further along on the device) every pixel
// whose centre lies between the ends, [first, last); across it, at that pixel's centre, the
// `thickness` pixels whose centres lie nearest the line, from floor(v + (1 - thickness) / 2)
// on, where v is the line's place across there. Its spans within `area` go to the sink.
void WalkLine(double x1, double y1, double x2, double y2, int thickness, const DeviceMap& map, const QRect& area,
              SpanSink& sink);

// The outline of the rectangle (x, y, width, height), logical coordinates, finite, drawn
// `thickness` device pixels wide centred on its edges: the device pixels whose centres lie
// within half of that of an edge (the outer side included, the inner one not). Up to four
// device rectangles, held to within a pixel of `area`; `count` says how many.
struct Frame {
    std::array<QRect, 4> parts;
    int count = 0;
};
Frame FrameOf(double x, double y, double width, double height, int thickness, const DeviceMap& map, const QRect& area);
