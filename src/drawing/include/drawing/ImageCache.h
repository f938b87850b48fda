// The last texture file read and what its bytes decoded to. A drag paints once per pointer
// move and reads the file each time; decoding only when the bytes differ from the last
// ones gives the same picture at a fraction of the cost. The drawing session owns the one
// cache (Session.h); one thread draws, so no lock.
#pragma once

#include "drawing/GdiplusBase.h"

#include <QByteArray>
#include <QImage>

#include <sys/stat.h>

class ImageCache {
public:
    // The picture in the file `name`: read, and decoded by the installed Qt image plugins
    // whatever the name says, only when its bytes may have changed. Only regular files are
    // read, no larger than Qt's image allocation limit. Premultiplied 32-bit pixels.
    Status Load(const QString& name, QImage& image);

    // How many times bytes have been decoded.
    int Decodes() const { return decodes; }

    struct Decoded {
        QByteArray bytes; // the file's content when it was read
        QImage image;     // what it decoded to; null unless status is Ok
        Status status = GenericError;
        bool valid = false;   // whether the fields above hold a read
        struct stat file { }; // the file the bytes were read from
        timespec readAt{};    // when they were read
    };

private:
    Decoded last;
    int decodes = 0;
};
