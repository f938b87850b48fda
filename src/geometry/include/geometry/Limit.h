// How far from the origin the drawing's coordinates reach, in logical pixels: far beyond any
// surface, and near enough that a 32-bit float holds a point to a 16th of a pixel (within
// the warp's tolerance of a quarter) and that a scan's arithmetic in doubles stays exact to
// far less than a pixel.
//
// The one rule for what lies beyond: it is clipped to this square before the raster sees it,
// so that every call the raster takes lies within it. A path's figures are clipped as
// polygons when they are flattened or warped (Flatten.h, Warp.h), which keeps their even-odd
// interior; a line is cut to its part within the square (ClipSegment, Clip.h); the edges of a
// rectangle or a frame are held to it (HeldToLimit). Within the square nothing drawn changes,
// and no surface reaches beyond it.
#pragma once

#include <algorithm>

inline constexpr double coordinateLimit = 1 << 20;

inline double HeldToLimit(double v)
{
    return std::clamp(v, -coordinateLimit, coordinateLimit);
}
