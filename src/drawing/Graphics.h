// Stands in for the drawing library's drawing surface: it draws into a device context
// with no transform and no antialiasing, pixel centres at half-integer coordinates.
// Whatever reaches the rasterizer is finite and lies within a guard band around the
// surface; shapes are clipped to that band, which changes no pixel of the surface. On a
// plain 32-bit image, texture fills and thin opaque lines are written directly (Raster.h),
// queued in the device context, and rectangle outlines are four filled bands; elsewhere
// QPainter draws them.
// Left out: every drawing call but path fill, line and rectangle outline; transforms,
// clipping regions, text and compositing settings.
#pragma once

#include "Brush.h"
#include "DeviceContext.h"
#include "GraphicsPath.h"
#include "Pen.h"

class TGPGraphics : public GdiplusBase {
public:
    explicit TGPGraphics(HDC hdc);
    ~TGPGraphics();
    TGPGraphics(const TGPGraphics&) = delete;
    TGPGraphics& operator=(const TGPGraphics&) = delete;

    // The path's interior by its fill mode; every figure counts as closed.
    Status FillPath(const TGPTextureBrush* brush, const TGPGraphicsPath* path);
    Status DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);

private:
    HDC hdc;
};
