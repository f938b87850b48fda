// Stands in for the drawing library's drawing surface: it draws into a device context
// with no transform and no antialiasing, pixel centres at half-integer coordinates, in
// logical pixels that the device context maps onto device pixels. Fills, lines and
// rectangle outlines are the raster's (raster/), queued in the device context: a path is
// flattened and held within a square far beyond any surface (geometry/Flatten.h), scan
// converted, and its spans tiled with the brush's texture; a pen is `max(1, round(width ×
// ratio))` device pixels wide.
// Left out: every drawing call but path fill, line and rectangle outline; transforms,
// clipping regions, text and compositing settings.
#pragma once

#include "drawing/Brush.h"
#include "drawing/DeviceContext.h"
#include "drawing/GraphicsPath.h"
#include "drawing/Pen.h"

class TGPGraphics : public GdiplusBase {
public:
    explicit TGPGraphics(HDC hdc);
    TGPGraphics(const TGPGraphics&) = delete;
    TGPGraphics& operator=(const TGPGraphics&) = delete;

    // The path's interior by its fill mode; every figure counts as closed.
    Status FillPath(const TGPTextureBrush* brush, const TGPGraphicsPath* path);
    Status DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);

private:
    // The device context's queue; null, with the reason recorded and in `failure`, when
    // there is none.
    RasterQueue* Queue(Status& failure);

    HDC hdc;
};
