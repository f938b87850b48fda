// The pixels where two pictures differ, for the tests that compare one picture with another.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

#include <algorithm>

// The pixels whose colours differ in `a` and `b`, and those that only one of them has, as a
// region: each row's runs of such pixels, rows alike in their runs one band, as QRegion keeps
// them. Built once from the rows, since a region grown a pixel at a time costs a union for each.
inline QRegion DifferingPixels(const QImage& a, const QImage& b)
{
    const int width = std::max(a.width(), b.width()), height = std::max(a.height(), b.height());
    const auto differs = [&](int x, int y) {
        const bool inA = a.valid(x, y), inB = b.valid(x, y);
        return inA != inB || (inA && a.pixel(x, y) != b.pixel(x, y));
    };
    const auto sameColumns = [](const QRect& r, const QRect& s) { return r.left() == s.left() && r.right() == s.right(); };
    QList<QRect> rects, row;
    qsizetype band = 0; // where the last band's rectangles begin in `rects`
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x) {
            if (!differs(x, y))
                continue;
            const int from = x;
            while (x + 1 < width && differs(x + 1, y))
                ++x;
            row.append(QRect(from, y, x + 1 - from, 1));
        }
        if (row.isEmpty())
            continue;
        const bool continues = !rects.isEmpty() && rects.last().bottom() == y - 1 && rects.size() - band == row.size()
            && std::equal(row.cbegin(), row.cend(), rects.cbegin() + band, sameColumns);
        if (continues) {
            for (qsizetype i = band; i < rects.size(); ++i)
                rects[i].setBottom(y);
        } else {
            band = rects.size();
            rects.append(row);
        }
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}
