// Squares spread apart on a grid, a side between neighbours, so that a region keeps them
// as many rectangles: what the rectangles window repaints, and the repaint's rectangles row
// renders, to tell a rectangle's cost from a pixel's.
#pragma once

#include <QRegion>

#include <cmath>
#include <vector>

inline QRegion Squares(int count, int side, QPoint corner)
{
    const int columns = int(std::ceil(std::sqrt(double(count))));
    std::vector<QRect> rects;
    for (int i = 0; i < count; ++i)
        rects.emplace_back(corner.x() + i % columns * 2 * side, corner.y() + i / columns * 2 * side, side, side);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
