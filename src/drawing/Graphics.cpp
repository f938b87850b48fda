#include "Graphics.h"

#include "Raster.h"

#include "geometry/Clip.h"
#include "geometry/Warp.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Wider than any pen the program uses, so that clipped-off parts of a stroke never reach
// into the surface.
constexpr double guardBand = 64;

struct Band {
    double left, top, right, bottom;
};

Band GuardBand(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return {-guardBand, -guardBand, device->width() + guardBand, device->height() + guardBand};
}

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

QPen MakePen(const TGPPen& pen)
{
    return QPen(QColor::fromRgba(pen.GetColor()), pen.GetWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

std::vector<std::vector<Homogeneous>> FiniteFigures(const Path& path)
{
    std::vector<std::vector<Homogeneous>> polygons = FlattenFigures(path, PerspectiveMap{}, FlatnessDefault);
    std::erase_if(polygons, [](const std::vector<Homogeneous>& polygon) {
        return polygon.size() < 3 || !std::all_of(polygon.begin(), polygon.end(), [](const Homogeneous& h) {
            return std::isfinite(h.x) && std::isfinite(h.y);
        });
    });
    return polygons;
}

QPainterPath ClippedOutline(const Path& path, const Band& band)
{
    QPainterPath outline;
    outline.setFillRule(path.fillRule == FillRule::NonZero ? Qt::WindingFill : Qt::OddEvenFill);
    const std::vector<HalfSpace> planes = BoxPlanes(band.left, band.top, band.right, band.bottom);
    for (std::vector<Homogeneous>& polygon : FiniteFigures(path)) {
        for (const HalfSpace& plane : planes)
            ClipPolygon(polygon, plane);
        if (polygon.size() < 3)
            continue;
        outline.moveTo(polygon.front().x, polygon.front().y);
        for (std::size_t i = 1; i < polygon.size(); ++i)
            outline.lineTo(polygon[i].x, polygon[i].y);
        outline.closeSubpath();
    }
    return outline;
}

bool Straight(const Path& path)
{
    const bool lines = std::all_of(path.types.begin(), path.types.end(), [](std::uint8_t type) {
        return (type & PathPointTypeTypeMask) != PathPointTypeBezier;
    });
    return lines && std::all_of(path.points.begin(), path.points.end(),
                                [](const TGPPointF& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
}

// The path as polygons of straight lines, finite.
Path Flattened(const Path& path)
{
    Path flat;
    flat.fillRule = path.fillRule;
    for (const std::vector<Homogeneous>& figure : FiniteFigures(path)) {
        for (const Homogeneous& h : figure) {
            flat.points.push_back({float(h.x), float(h.y)});
            flat.types.push_back(PathPointTypeLine);
        }
        flat.types[flat.types.size() - figure.size()] = PathPointTypeStart;
    }
    return flat;
}

} // namespace

TGPGraphics::TGPGraphics(HDC hdc)
    : hdc(hdc)
{
    if (!Usable())
        return;
    if (!hdc) {
        SetStatus(InvalidParameter);
        return;
    }
    QPainter& painter = hdc->State();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrushOrigin(0, 0);
}

TGPGraphics::~TGPGraphics()
{
    if (Usable() && hdc)
        hdc->State().restore();
}

Status TGPGraphics::FillPath(const TGPTextureBrush* brush, const TGPGraphicsPath* path)
{
    if (!Usable() || !hdc)
        return SetStatus(Usable() ? InvalidParameter : GdiplusNotInitialized);
    if (!brush || !path || brush->Texture().isNull())
        return SetStatus(InvalidParameter);
    const QImage& texture = brush->Texture();
    SpanTarget target;
    if (hdc->PlainTarget(target) && CanFillTiled(*target.image, texture)) {
        const Path& data = path->Data();
        ScanEdges shape = Straight(data) ? MakeScanEdges(target, data) : MakeScanEdges(target, Flattened(data));
        hdc->DeferOver(target, [shape = std::move(shape), texture](const SpanTarget& band, const SolidFill* beneath) {
            FillTiled(band, shape, texture, beneath);
        });
        return Ok;
    }
    QPainter& painter = hdc->Painter();
    painter.fillPath(ClippedOutline(path->Data(), GuardBand(painter)), QBrush(texture));
    return Ok;
}

Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2)
{
    if (!Usable() || !hdc)
        return SetStatus(Usable() ? InvalidParameter : GdiplusNotInitialized);
    if (!pen || !Finite({x1, y1, x2, y2}))
        return SetStatus(InvalidParameter);
    SpanTarget target;
    if (pen->GetWidth() == 1.0f && qAlpha(pen->GetColor()) == 255 && hdc->PlainTarget(target)) {
        hdc->Defer(target, [=, color = pen->GetColor()](const SpanTarget& band) {
            DrawThinLine(band, x1, y1, x2, y2, color);
        });
        return Ok;
    }
    QPainter& painter = hdc->Painter();
    const Band band = GuardBand(painter);
    double ax = x1, ay = y1, bx = x2, by = y2;
    auto inside = [&](double x, double y) {
        return x >= band.left && x <= band.right && y >= band.top && y <= band.bottom;
    };
    // Only a line reaching past the band is moved, so ordinary lines rasterize untouched.
    if (!(inside(ax, ay) && inside(bx, by))
        && !ClipSegment(ax, ay, bx, by, band.left, band.top, band.right, band.bottom))
        return Ok;
    painter.setPen(MakePen(*pen));
    painter.drawLine(QLineF(ax, ay, bx, by));
    return Ok;
}

Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float width, float height)
{
    if (!Usable() || !hdc)
        return SetStatus(Usable() ? InvalidParameter : GdiplusNotInitialized);
    if (!pen || !Finite({x, y, width, height}) || !Finite({x + width, y + height}))
        return SetStatus(InvalidParameter);
    if (width < 0 || height < 0)
        return Ok;
    const Band band = GuardBand(hdc->State());
    // An upright outline with flat caps and mitred joins is a frame of four bands: the
    // pixels whose centres lie within half the pen's width of the rectangle's edges.
    const double half = pen->GetWidth() / 2.0;
    auto column = [&](double v) { return int(std::clamp(std::ceil(v - 0.5), band.left, band.right)); };
    auto row = [&](double v) { return int(std::clamp(std::ceil(v - 0.5), band.top, band.bottom)); };
    const int outerLeft = column(x - half), outerRight = column(double(x) + width + half);
    const int outerTop = row(y - half), outerBottom = row(double(y) + height + half);
    const int innerLeft = std::max(column(x + half), outerLeft), innerRight = std::min(column(double(x) + width - half), outerRight);
    const int innerTop = std::max(row(y + half), outerTop), innerBottom = std::min(row(double(y) + height - half), outerBottom);
    std::array<QRect, 4> frame;
    int parts = 0;
    auto add = [&](int left, int top, int right, int bottom) {
        if (right > left && bottom > top)
            frame[parts++] = QRect(left, top, right - left, bottom - top);
    };
    if (innerLeft >= innerRight || innerTop >= innerBottom) {
        add(outerLeft, outerTop, outerRight, outerBottom);
    } else {
        add(outerLeft, outerTop, outerRight, innerTop);
        add(outerLeft, innerBottom, outerRight, outerBottom);
        add(outerLeft, innerTop, innerLeft, innerBottom);
        add(innerRight, innerTop, outerRight, innerBottom);
    }
    SpanTarget target;
    if (qAlpha(pen->GetColor()) == 255 && hdc->PlainTarget(target)) {
        hdc->Defer(target, [frame, parts, color = pen->GetColor()](const SpanTarget& rows) {
            for (int i = 0; i < parts; ++i)
                FillRect(rows, frame[i], color);
        });
        return Ok;
    }
    for (int i = 0; i < parts; ++i)
        hdc->Painter().fillRect(frame[i], QColor::fromRgba(pen->GetColor()));
    return Ok;
}
