// The raster's rules pixel by pixel, written for clarity rather than speed: each device
// pixel of the clip is tested on its own against the shape, line or border, by the rules
// the raster's headers state. The oracle against which the raster is checked.
#pragma once

#include "raster/DeviceMap.h"
#include "raster/Tuning.h"

#include "geometry/Path.h"
#include "geometry/Polygon.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <optional>

namespace reference {

struct Target {
    QImage* image = nullptr; // RGB32 or premultiplied ARGB32
    DeviceMap map;
    QRegion clip; // device pixels
};

void FillRect(const Target& target, double left, double top, double right, double bottom, quint32 opaque);
// `texture`: RGB32, copied, or premultiplied ARGB32, drawn over.
void FillPolygons(const Target& target, const Polygons& polygons, FillRule rule, const QImage& texture);
void Line(const Target& target, double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied);
void Border(const Target& target, double x, double y, double width, double height, int thickness, quint32 premultiplied);

// The calls a scene is made of, so that one scene can be drawn through the raster and
// through the reference alike. Coordinates are logical; colours as the raster takes them.
class Calls {
public:
    virtual ~Calls() = default;
    virtual void FillRect(double left, double top, double right, double bottom, quint32 opaque) = 0;
    virtual void FillPolygons(const Polygons& polygons, FillRule rule, const QImage& texture) = 0;
    virtual void Line(double x1, double y1, double x2, double y2, int thickness, quint32 premultiplied) = 0;
    virtual void Border(double x, double y, double width, double height, int thickness, quint32 premultiplied) = 0;
};

// Draws `scene` onto a copy of `background` through the raster, tuned as `tuning` says, and
// onto another through the reference; the first pixel where they differ, if any.
std::optional<QPoint> FirstDifference(const QImage& background, const DeviceMap& map, const QRegion& clip,
                                      const RasterTuning& tuning, const std::function<void(Calls&)>& scene);

} // namespace reference
