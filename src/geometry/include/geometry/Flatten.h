// The figures of a path as closed polygons: straight lines kept as they are, each cubic
// Bezier replaced by chords that stay within `flatness` of it. For a path that is not warped;
// a warped one is flattened after its map (Warp.h).
#pragma once

#include "geometry/Limit.h"
#include "geometry/Path.h"
#include "geometry/Polygon.h"

// Figures with a point that is not finite are left out, as are those of fewer than three
// points, which enclose nothing. Then every polygon that reaches beyond coordinateLimit
// (Limit.h) is clipped to that square, which keeps the even-odd interior within it.
Polygons FlattenPath(const Path& path, double flatness);
