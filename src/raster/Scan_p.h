// Scan conversion: which device pixels a shape covers, row by row, by its fill rule (Scan.h).
// It knows nothing of colour: it hands each row's spans to a SpanSink, which writes them.
#pragma once

#include "raster/Scan.h"

#include <span>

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
