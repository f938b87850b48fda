// The picture every drawer in the benchmark makes, and what is measured of it: a white
// face, an ellipse tiled with a texture and warped onto four corners, the lines between
// the corners and a handle around each.
#pragma once

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <utility>

struct Scene {
    QSize size;                     // the panel, in logical pixels
    double ratio = 1;               // device pixels per logical pixel
    QRectF layout;                  // the unwarped ellipse's bounds, logical pixels
    std::array<QPointF, 4> corners; // where the layout's corners go: top left, top right, bottom left, bottom right
    QImage texture;                 // RGB32, one texel a logical pixel, tiled from the panel's (0, 0)

    QSize Device() const { return size * ratio; }
    // The warp, from logical layout coordinates to device pixels; false when the corners
    // leave no perspective map.
    bool Warp(QTransform& warp) const;
};

// The lines of the picture: between these corners.
inline constexpr std::array<std::pair<int, int>, 4> outline = {{{0, 1}, {1, 3}, {3, 2}, {2, 0}}};

// The layout's ellipse as the panel's path holds it: four cubic Bezier curves, one a quarter,
// each as [start, control, control, end], clockwise from the rightmost point. At 7680 x 4320
// under a strong warp they lie up to 3 device pixels off a true ellipse.
std::array<std::array<QPointF, 4>, 4> EllipseCurves(const QRectF& layout);

// The warped ellipse as a closed polyline in device pixels, no chord further than
// `flatness` device pixels from the curves.
QPolygonF WarpedEllipse(const Scene& scene, double flatness);

// The area a polygon encloses, in its units squared.
double Area(const QPolygonF& polygon);

// The device pixels where drawers may rightly differ: within `reach` device pixels of the
// ellipse's edge, of a line, of a handle or of the picture's own edge. 255 there, 0 elsewhere.
QImage EdgeMask(const Scene& scene, int reach);

// The pixels of `a` and `b` (RGB32, same size) whose colours differ, and of those how many
// lie where `edges` is 0.
struct Differences {
    int total = 0;
    int offEdge = 0;
};
Differences Compare(const QImage& a, const QImage& b, const QImage& edges);
