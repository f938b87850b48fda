// A shape ready for scan conversion: its edges on the device, ordered by the first row
// they cross, with its fill rule. Which device pixels it covers is Scan's (Scan_p.h): a
// pixel is covered when its centre is inside the shape, its winding number there (the sum of
// the directions of the edges crossing its row at or left of its centre) odd, or not zero,
// as the rule says.
#pragma once

#include "raster/Target.h"

#include "geometry/Limit.h"
#include "geometry/Path.h"
#include "geometry/Polygon.h"

#include <vector>

// The device columns x <= c < x + width of one row.
struct Span {
    int x = 0;
    int width = 0;
};

// One edge of a shape, in device pixels relative to the map's origin.
struct ScanEdge {
    double x0 = 0, y0 = 0;  // its upper end
    double slope = 0;       // its dx / dy
    int first = 0;          // the rows whose centres it spans: first <= row < last
    int last = 0;
    int direction = 0;      // +1 where it runs down, -1 where it runs up: the winding it adds

    bool operator==(const ScanEdge&) const = default;
};

struct ScanShape {
    std::vector<ScanEdge> edges;  // ordered by first row
    FillRule rule = FillRule::EvenOdd;
    // The device rows that some edge spans: top <= y < bottom.
    int top = 0;
    int bottom = 0;

    bool operator==(const ScanShape&) const = default;
};

// The edges of closed polygons, in logical coordinates, finite and within coordinateLimit
// (geometry/Limit.h), on the device as `map` places them.
ScanShape MakeScanShape(const Polygons& polygons, FillRule rule, const DeviceMap& map);

// Scratch space for scanning, kept from one scan to the next by whoever scans.
struct ScanScratch {
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    std::vector<std::size_t> active;
    std::vector<Span> spans;
};
