// What the drawing session keeps for its objects from start-up to shutdown: GdiplusStartup
// begins it, GdiplusShutdown ends it and drops all the memory it holds. One thread draws, so
// it needs no lock.
#pragma once

#include "ImageCache_p.h"

#include <memory>

class RasterContext;

void BeginSession();
void EndSession();

// The last texture file read and its picture; only while a session is started.
ImageCache& SessionImageCache();

// The session's raster context, or outside a session `own`, made when first needed.
RasterContext& SessionOrOwnRasterContext(std::unique_ptr<RasterContext>& own);
