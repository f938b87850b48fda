// How far from the origin the drawing's coordinates reach, in logical pixels: far beyond any
// surface, and near enough that a 32-bit float holds a point to a 16th of a pixel (within
// the warp's tolerance of a quarter) and that a scan's arithmetic in doubles stays exact to
// far less than a pixel. The warp and the flattening clip what lies beyond to this square;
// the raster takes nothing outside it.
#pragma once

inline constexpr double coordinateLimit = 1 << 20;

// The same reach on the device, at device pixel ratios up to 16: row and column numbers
// within it fit an int many times over.
inline constexpr double deviceLimit = 16 * coordinateLimit;
