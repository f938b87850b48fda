// The last texture file read and what its bytes decoded to. A drag paints once per pointer
// move and reads the file each time; decoding only when the bytes differ from the last
// ones gives the same picture at a fraction of the cost. The drawing session owns the one
// cache (Session_p.h); one thread draws, so no lock.
#pragma once

#include "drawing/GdiplusBase.h"

#include <QImage>

#include <memory>

struct DecodedFile;

class ImageCache {
public:
    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The picture in the file `name`: read, and decoded by the installed Qt image plugins
    // whatever the name says, only when its bytes may have changed. Only regular files are
    // read, no larger than Qt's image allocation limit. 32 bits a pixel: premultiplied ARGB,
    // or RGB (its alpha byte 0xFF) for a file with no transparency.
    Status Load(const QString& name, QImage& image);

    // How many times bytes have been decoded.
    int Decodes() const { return decodes; }

private:
    std::unique_ptr<DecodedFile> last;
    int decodes = 0;
};
