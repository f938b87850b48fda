// Stands in for the drawing library's texture brush: it repeats an image in both
// directions from the drawing surface's origin. Left out: solid, hatch and gradient
// brushes, brush transforms and every wrap mode but tiling.
#pragma once

#include "drawing/GdiplusBase.h"
#include "drawing/Image.h"

enum WrapMode { WrapModeTile };

class TGPTextureBrush : public GdiplusBase {
public:
    // Unusable, with InvalidParameter recorded, when the image holds no picture.
    explicit TGPTextureBrush(const TGPImage* image, WrapMode wrapMode = WrapModeTile);

    // Null when the brush is unusable.
    const QImage& Texture() const { return texture; }

private:
    QImage texture;
};
