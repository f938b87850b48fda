// Stands in for the drawing library's path object: figures of lines and cubic Beziers
// with a fill mode, built here from ellipses, cloned, measured and warped in perspective.
// Left out: every other figure kind, transforms, widening, outlines and iteration.
#pragma once

#include "drawing/GdiplusBase.h"
#include "drawing/GdiplusTypes.h"
#include "geometry/Path.h"

#include <memory>

enum FillMode { FillModeAlternate, FillModeWinding };
enum WarpMode { WarpModePerspective };

// The drawing library's own default: a curve flattened to within a quarter of a pixel.
inline constexpr float FlatnessDefault = 0.25f;

class TGPGraphicsPath : public GdiplusBase {
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);

    Status AddEllipse(int x, int y, int width, int height);

    // An independent copy, always: the copy of an unusable path is unusable too, and
    // records GdiplusNotInitialized.
    std::unique_ptr<TGPGraphicsPath> Clone() const;

    // The rectangle spanned by the path's points (no transform, no pen).
    Status GetBounds(TGPRectF* bounds) const;

    // Maps the rectangle `source` onto the four points (upper-left, upper-right, lower-left,
    // lower-right), flattening every curve so that it stays within `flatness` pixels of the
    // exactly mapped curve. A map that cannot be built leaves the path empty and records
    // InvalidParameter: a degenerate quadrilateral has no area to fill.
    Status Warp(const TGPPointF* destPoints, int count, const TGPRectF& source, WarpMode mode = WarpModePerspective,
                float flatness = FlatnessDefault);

    int GetPointCount() const;
    const Path& Data() const { return path; }

private:
    Path path;
};
