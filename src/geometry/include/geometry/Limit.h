// What the drawing's coordinates must be: finite, and within how far from the origin they
// reach, in logical pixels: far beyond any surface, and near enough that a 32-bit float holds
// a point to a 16th of a pixel (within the warp's tolerance of a quarter) and that a scan's
// arithmetic in doubles stays exact to far less than a pixel.
//
// The one rule for what lies beyond: it is clipped to this square before the raster sees it,
// so that every call the raster takes lies within it. A path's figures are clipped as
// polygons when they are flattened or warped (Flatten.h, Warp.h), which keeps their even-odd
// interior; a line is cut to its part within the square (ClipSegment, Clip.h); the edges of a
// rectangle or a border are held to it (HeldToLimit). Within the square nothing drawn
// changes, and no surface reaches beyond it.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

inline constexpr double coordinateLimit = 1 << 20;

// Whether every coordinate is finite: a figure, a map's corners or a call with one that is not
// draws nothing.
inline bool Finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whether every coordinate lies within the square, which one that is not finite does not.
inline bool WithinLimit(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::abs(v) <= coordinateLimit; });
}

inline double HeldToLimit(double v)
{
    return std::clamp(v, -coordinateLimit, coordinateLimit);
}
