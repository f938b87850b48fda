#include "drawing/Graphics.h"

#include "geometry/Flatten.h"
#include "raster/Queue.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

TGPGraphics::TGPGraphics(HDC hdc)
    : hdc(hdc)
{
    if (IsUsable() && !hdc)
        SetStatus(InvalidParameter);
}

RasterQueue* TGPGraphics::Raster(Status& failure)
{
    RasterQueue* raster = IsUsable() && hdc ? hdc->Raster() : nullptr;
    if (!raster)
        failure = SetStatus(IsUsable() ? InvalidParameter : GdiplusNotInitialized);
    return raster;
}

Status TGPGraphics::FillPath(const TGPTextureBrush* brush, const TGPGraphicsPath* path)
{
    Status failure = Ok;
    RasterQueue* raster = Raster(failure);
    if (!raster)
        return failure;
    if (!brush || !path || brush->Texture().isNull())
        return SetStatus(InvalidParameter);
    const Path& data = path->Data();
    raster->FillShape(FlattenPath(data, FlatnessDefault), data.fillRule, brush->Texture());
    return Ok;
}

Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2)
{
    Status failure = Ok;
    RasterQueue* raster = Raster(failure);
    if (!raster)
        return failure;
    if (!pen || !Finite({x1, y1, x2, y2}))
        return SetStatus(InvalidParameter);
    raster->StrokeLine(x1, y1, x2, y2, raster->Map().Thickness(pen->GetWidth()), qPremultiply(pen->GetColor()));
    return Ok;
}

Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float width, float height)
{
    Status failure = Ok;
    RasterQueue* raster = Raster(failure);
    if (!raster)
        return failure;
    if (!pen || !Finite({x, y, width, height}) || !Finite({x + width, y + height}))
        return SetStatus(InvalidParameter);
    if (width < 0 || height < 0)
        return Ok;
    raster->StrokeFrame(x, y, width, height, raster->Map().Thickness(pen->GetWidth()), qPremultiply(pen->GetColor()));
    return Ok;
}
