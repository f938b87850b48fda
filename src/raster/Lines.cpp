/*
 * Turns a rectangle's outline into at most four disjoint device rectangles, by rounding the outer
 * and inner sides of its edges to pixels and splitting the ring between them.
 */
#include "Lines_p.h"

#include <algorithm>
#include <cmath>

Border BorderOf(double x, double y, double width, double height, int thickness, const DeviceMap& map, const QRect& area)
{
    // Relative to the map's origin, as the sums below are; add() moves the parts back.
    const QRect r = area.translated(-map.origin).adjusted(-1, -1, 1, 1);
    const double half = thickness / 2.0;
    // The first column or row whose centre is at or past v + by.
    auto columnAt = [&](double v, double by) { return PixelAt(map.X(v) + by, r.left(), r.right() + 1); };
    auto rowAt = [&](double v, double by) { return PixelAt(map.Y(v) + by, r.top(), r.bottom() + 1); };
    const int outerLeft = columnAt(x, -half), outerRight = columnAt(x + width, half);
    const int outerTop = rowAt(y, -half), outerBottom = rowAt(y + height, half);
    // With thickness 1 and a left edge at 10, outerLeft is 9 and innerLeft 10: one column.
    const int innerLeft = std::max(columnAt(x, half), outerLeft), innerRight = std::min(columnAt(x + width, -half), outerRight);
    const int innerTop = std::max(rowAt(y, half), outerTop), innerBottom = std::min(rowAt(y + height, -half), outerBottom);
    Border border;
    auto add = [&](int left, int top, int right, int bottom) {
        if (right > left && bottom > top)
            border.parts[border.count++] = QRect(left, top, right - left, bottom - top).translated(map.origin);
    };
    // No hole is left: edges at 10 and 12, 3 thick, give innerLeft 11, innerRight 10.
    if (innerLeft >= innerRight || innerTop >= innerBottom) {
        add(outerLeft, outerTop, outerRight, outerBottom);
    } else {
        // Top and bottom take the corners, so no pixel is covered twice.
        add(outerLeft, outerTop, outerRight, innerTop);
        add(outerLeft, innerBottom, outerRight, outerBottom);
        add(outerLeft, innerTop, innerLeft, innerBottom);
        add(innerRight, innerTop, outerRight, innerBottom);
    }
    return border;
}
