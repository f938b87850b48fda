// What the drawing session keeps for its objects from start-up to shutdown: GdiplusStartup
// makes them, GdiplusShutdown drops them and all the memory they hold. One thread draws, so
// they need no lock.
#pragma once

#include "drawing/ImageCache.h"

class RasterContext;

// The last texture file read and its picture; only while a session is started.
ImageCache& SessionImageCache();

// What the raster keeps from one paint to the next; null outside a session.
RasterContext* SessionRasterContext();
