// Whole pixels of the panel from a corner's coordinates.
#pragma once

#include <algorithm>
#include <cmath>

// The coordinate brought within [low, high] (low alone where high is less), as the whole
// pixel it falls in.
inline int ClampToPixel(float value, int low, int high)
{
    return int(std::floor(std::max(double(low), std::min(double(value), double(high)))));
}
