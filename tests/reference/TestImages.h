// Textures for the drawing tests: every texel differs from its neighbours, so that a shifted
// or rescaled tiling shows; the translucent one has every alpha, premultiplied.
#pragma once

#include <QImage>

inline QImage Checker(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 * x % 256, 50 * y % 256, (x * 7 + y * 13) % 256));
    return image;
}

inline QImage Translucent(int w, int h)
{
    QImage image = Checker(w, h).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 37 + y * 11) % 256));
        }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
