/*
 * Loads a picture through the session's cache and keeps the outcome as the object's status.
 */
#include "drawing/Image.h"

#include "Session_p.h"

TGPImage::TGPImage(std::u16string_view filename, bool)
{
    if (IsUsable())
        SetStatus(SessionImageCache().Load(QString::fromUtf16(filename.data(), qsizetype(filename.size())), pixels));
}

unsigned TGPImage::GetWidth() const
{
    return unsigned(pixels.width());
}
