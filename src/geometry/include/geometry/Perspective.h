// The perspective map that carries a rectangle's corners onto four points, evaluated in
// homogeneous coordinates so that a caller can see which points lie behind the horizon
// (w <= 0), where the map passes through infinity.
#pragma once

#include "geometry/Point.h"

#include <array>

struct Homogeneous {
    double x = 0;
    double y = 0;
    double w = 1;
};

class PerspectiveMap {
public:
    // Builds the map taking the upper-left, upper-right, lower-left and lower-right corners
    // of `source` onto corners[0..3]. Returns false, leaving `map` untouched, when there is
    // no such map or it has no area: a non-finite input, an empty source rectangle, or
    // three corners on one line (to within a thousandth of a pixel). The map is scaled so that the corners'
    // weights are at most 1 and the side of the horizon that holds the source rectangle's
    // centre has positive weight.
    static bool FromRectToQuad(const Rect2f& source, const std::array<Point2f, 4>& corners, PerspectiveMap& map);

    Homogeneous Map(double x, double y) const;

private:
    // Row-vector convention: [x y 1] * m.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
