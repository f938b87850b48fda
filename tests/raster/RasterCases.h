// What the raster's tests draw, and how they hold the raster to its reference.
#pragma once

#include "raster/Tuning.h"
#include "reference/Reference.h"

#include <QTest>

#include <cmath>
#include <limits>

// An ellipse of 97 points about (cx, cy), turned by `turn` radians.
inline Polygons Ellipse(double cx, double cy, double rx, double ry, double turn)
{
    Polygon p;
    for (int i = 0; i < 97; ++i) {
        const double a = i * 2 * M_PI / 97;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        p.push_back({cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)});
    }
    return {p};
}

// A ground unlike anything drawn on it.
inline QImage Background(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 200));
    return image;
}

// Fails the test where `scene` draws otherwise through the raster, tuned as `tuning` says,
// than through the reference.
inline void Compare(const QSize& size, const DeviceMap& map, const QRegion& clip, const RasterTuning& tuning,
                    const std::function<void(reference::Calls&)>& scene)
{
    const QImage background = Background(size);
    if (const std::optional<QPoint> at = reference::FirstDifference(background, map, clip, tuning, scene))
        QFAIL(qPrintable(QString("the raster and the reference differ at %1,%2").arg(at->x()).arg(at->y())));
}

// The tuning of a row: this machine's, with the texel source, cached or streaming stores, and
// bands of `bandBytes`.
inline RasterTuning Tuned(TexelSource texels, bool streaming, int bandBytes = RasterTuning().bandBytes)
{
    RasterTuning tuning = RasterTuning::ForThisMachine();
    tuning.texels = texels;
    tuning.streamBytes = streaming ? 0 : std::numeric_limits<qsizetype>::max();
    tuning.bandBytes = bandBytes;
    return tuning;
}
