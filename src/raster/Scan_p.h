// Scan conversion: which device pixels a shape covers, row by row, by its fill rule. It
// knows nothing of colour: it hands each row's spans to a SpanSink, which writes them.
//
// A shape ready for scanning is its edges on the device, ordered by the first row they
// cross, with its fill rule. A pixel is covered when its centre is inside the shape, its
// winding number there (the sum of the directions of the edges crossing its row at or left
// of its centre) odd, or not zero, as the rule says.
#pragma once

#include "Target_p.h"

#include "geometry/Polygon.h"

#include <cstddef>
#include <span>
#include <vector>

// The device columns x <= c < x + width of one row.
struct Span {
    int x = 0;
    int width = 0;
};

// What a scan keeps from one call to the next, which a raster context holds.
struct ScanScratch {
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    std::vector<std::size_t> active;
    std::vector<Span> spans;
};

// One edge of a shape, in device pixels relative to the map's origin.
struct ScanEdge {
    double x0 = 0, y0 = 0; // its upper end
    double slope = 0;      // its dx / dy
    int first = 0;         // the rows whose centres it spans: first <= row < last
    int last = 0;
    int direction = 0; // +1 where it runs down, -1 where it runs up: the winding it adds

    bool operator==(const ScanEdge&) const = default;
};

struct ScanShape {
    std::vector<ScanEdge> edges; // ordered by first row
    FillRule rule = FillRule::EvenOdd;
    // The device rows that some edge spans: top <= y < bottom.
    int top = 0;
    int bottom = 0;
    // The most rows an edge spans, so that a scan of rows from some row on passes over the
    // edges that end before it without looking at each.
    int tallest = 0;

    bool operator==(const ScanShape&) const = default;
};

// The edges of closed polygons, in logical coordinates, finite and within coordinateLimit,
// on the device as `map` places them.
ScanShape MakeScanShape(const Polygons& polygons, FillRule rule, const DeviceMap& map);

class SpanSink {
public:
    virtual ~SpanSink() = default;
    // The spans of device row y, left to right and disjoint; none where nothing is covered.
    virtual void Row(int y, std::span<const Span> spans) = 0;
    // The device pixels x <= c < x + width of the rows y <= r < y + height: what Row would be
    // handed for each of those rows with that one span, which is what it does unless a sink
    // writes a block faster itself.
    virtual void Block(int x, int y, int width, int height);
};

// Hands the sink every row of `area` (device pixels) with the shape's spans there, which
// lie within `area`.
void Scan(const ScanShape& shape, const DeviceMap& map, const QRect& area, ScanScratch& scratch, SpanSink& sink);
