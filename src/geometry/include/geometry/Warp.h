// The perspective warp of a path: every figure is turned into straight segments that stay
// within a tolerance of the exactly mapped curve, measured after the map (a perspective
// map magnifies, so a tolerance met before it says nothing about the screen).
//
// What lies behind the map's horizon (weight w <= 0), where the map passes through
// infinity, is clipped away, and so is everything beyond coordinateLimit (Limit.h). The clip is
// made in homogeneous coordinates against the cone over that square, which keeps the
// even-odd interior of every point that remains, so a fill of the result is exact inside
// the limit.
#pragma once

#include "geometry/Limit.h"
#include "geometry/Path.h"
#include "geometry/Perspective.h"

// Replaces `path` with its warped, flattened and clipped figures; figures wholly clipped
// away disappear. Returns false, leaving the path empty, when the map cannot be built.
bool WarpPath(Path& path, const std::array<Point2f, 4>& corners, const Rect2f& source, double flatness);
