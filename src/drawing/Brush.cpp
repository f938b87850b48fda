#include "drawing/Brush.h"

TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode)
{
    if (!Usable())
        return;
    if (!image || image->Pixels().isNull()) {
        SetStatus(InvalidParameter);
        return;
    }
    texture = image->Pixels();
}
