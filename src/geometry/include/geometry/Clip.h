// Clipping of closed polygons in homogeneous coordinates against half-spaces
// a*x + b*y + c*w + d >= 0. Clipping a closed polygon this way (Sutherland-Hodgman) keeps
// the winding number, and so the even-odd interior, of every point inside the half-space:
// each excursion outside is replaced by a run along the boundary.
#pragma once

#include "geometry/Perspective.h"
#include "geometry/Point.h"

#include <vector>

struct HalfSpace {
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};

// Clips `polygon` in place against `plane`.
void ClipPolygon(std::vector<Homogeneous>& polygon, const HalfSpace& plane);

// The four half-spaces of left <= x/w <= right, top <= y/w <= bottom (for w > 0).
std::vector<HalfSpace> BoxPlanes(double left, double top, double right, double bottom);

// Cuts the segment from a to b, finite, to its part within coordinateLimit (Limit.h); false,
// leaving them as they were, when no part of it lies within. A segment within is left as it is.
bool ClipSegment(Point2& a, Point2& b);
