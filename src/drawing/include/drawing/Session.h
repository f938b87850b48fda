// What the drawing session keeps for its objects from start-up to shutdown: GdiplusStartup
// makes them, GdiplusShutdown drops them and all the memory they hold. One thread draws, so
// they need no lock.
#pragma once

#include "drawing/ImageCache.h"

#include <memory>

class RasterContext;

// The last texture file read and its picture; only while a session is started.
ImageCache& SessionImageCache();

// What the raster keeps from one paint to the next; null outside a session.
RasterContext* SessionRasterContext();
// The session's raster context, or outside a session `own`, made when first needed.
RasterContext& SessionOrOwnRasterContext(std::unique_ptr<RasterContext>& own);
