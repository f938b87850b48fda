// What scan conversion (Scan_p.h) hands its sinks, and the scratch space it keeps from one
// scan to the next, which a raster context holds.
#pragma once

#include <cstddef>
#include <vector>

// The device columns x <= c < x + width of one row.
struct Span {
    int x = 0;
    int width = 0;
};

struct ScanScratch {
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    std::vector<std::size_t> active;
    std::vector<Span> spans;
};
