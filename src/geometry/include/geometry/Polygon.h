// Closed polygons of straight edges in double precision: what a path becomes once its
// curves are flattened, and what a scan converter fills, by its fill rule.
#pragma once

#include "geometry/Point.h"

#include <vector>

// Each polygon is closed: its last point joins its first.
using Polygon = std::vector<Point2>;
using Polygons = std::vector<Polygon>;

// Which points the polygons enclose: those they wind round an odd number of times, or any
// number but zero.
enum class FillRule { EvenOdd, NonZero };
