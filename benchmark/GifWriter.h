// Writes 8-bit palette images as GIF files, since Qt reads GIF but cannot write it.
#pragma once

#include <QByteArray>
#include <QImage>

// `image` must be Format_Indexed8 with at most 256 colours.
QByteArray EncodeGif(const QImage& image);
