/*
 * Holds a path and passes the work on it to the geometry functions, converting points, rectangles
 * and results between the two layers' types. The methods that return a status refuse with
 * GdiplusNotInitialized when the object is unusable.
 */
#include "drawing/GraphicsPath.h"

#include "geometry/Warp.h"

#include <cmath>

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode)
{
    path.fillRule = fillMode == FillModeWinding ? FillRule::NonZero : FillRule::EvenOdd;
}

Status TGPGraphicsPath::AddEllipse(int x, int y, int width, int height)
{
    if (!IsUsable())
        return SetStatus(GdiplusNotInitialized);
    ::AddEllipse(path, x, y, width, height);
    return Ok;
}

std::unique_ptr<TGPGraphicsPath> TGPGraphicsPath::Clone() const
{
    auto clone = std::make_unique<TGPGraphicsPath>(*this);
    // SetStatus returns the status it is given, so this records the failure on both the original
    // and the clone.
    if (!IsUsable())
        clone->SetStatus(SetStatus(GdiplusNotInitialized));
    return clone;
}

Status TGPGraphicsPath::GetBounds(TGPRectF* bounds) const
{
    if (!IsUsable())
        return SetStatus(GdiplusNotInitialized);
    if (!bounds)
        return SetStatus(InvalidParameter);
    const Rect2f b = ::Bounds(path);
    *bounds = {b.x, b.y, b.width, b.height};
    return Ok;
}

// Exactly four destination points are taken. The flatness test is negated so that NaN fails it,
// and infinity is refused separately: 0.25 passes, while 0.01 is below 1/64 (0.015625) and gives
// InvalidParameter.
Status TGPGraphicsPath::Warp(const TGPPointF* destPoints, int count, const TGPRectF& source, WarpMode, float flatness)
{
    if (!IsUsable())
        return SetStatus(GdiplusNotInitialized);
    // Finer than a 64th of a pixel shows nothing more and only multiplies the points.
    if (!destPoints || count != 4 || !(flatness >= 1.0f / 64) || !std::isfinite(flatness))
        return SetStatus(InvalidParameter);
    std::array<Point2f, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = {destPoints[i].X, destPoints[i].Y};
    const Rect2f from{source.X, source.Y, source.Width, source.Height};
    return SetStatus(WarpPath(path, corners, from, flatness) ? Ok : InvalidParameter);
}

int TGPGraphicsPath::GetPointCount() const
{
    return int(path.points.size());
}
