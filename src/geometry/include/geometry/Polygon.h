// Closed polygons of straight edges in double precision: what a path becomes once its
// curves are flattened, and what a scan converter fills.
#pragma once

#include <vector>

struct Point2 {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point2&, const Point2&) = default;
};

// Each polygon is closed: its last point joins its first.
using Polygon = std::vector<Point2>;
using Polygons = std::vector<Polygon>;
