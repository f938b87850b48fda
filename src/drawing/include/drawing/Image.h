// Stands in for the drawing library's image object: an image decoded from a file's
// content, whatever the file's name says, by the installed Qt image plugins (GIF, PNG,
// JPEG, BMP and others), through the drawing session's cache of the last file read. Only
// regular files are read, no larger than Qt's image allocation limit, which also bounds
// what a decoded header may claim; a file cut short gives no image, though its decoder
// would complete it. Left out: saving, frames, metadata, colour management and every kind
// of image but a bitmap.
#pragma once

#include "drawing/GdiplusBase.h"

#include <QImage>

#include <string_view>

class TGPImage : public GdiplusBase {
public:
    // Embedded colour profiles are never applied.
    explicit TGPImage(std::u16string_view filename, bool useEmbeddedColorManagement = false);

    // 0 when there is no image.
    unsigned GetWidth() const;

    // The decoded pixels, 32 bits a pixel: premultiplied ARGB, or RGB for a file with no
    // transparency; null when the file gave no image.
    const QImage& Pixels() const { return pixels; }

private:
    QImage pixels;
};
