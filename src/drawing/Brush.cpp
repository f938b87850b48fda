/*
 * Takes the image's pixels as the texture, or records InvalidParameter when there are none.
 */
#include "drawing/Brush.h"

TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode)
{
    if (!IsUsable())
        return;
    if (!image || image->Pixels().isNull()) {
        SetStatus(InvalidParameter);
        return;
    }
    texture = image->Pixels();
}
