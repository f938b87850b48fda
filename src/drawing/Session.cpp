/*
 * Keeps one image cache and one raster context alive between BeginSession and EndSession, and
 * lends them out by reference.
 */
#include "Session_p.h"

#include "raster/Context.h"

namespace {

std::unique_ptr<ImageCache> images;
std::unique_ptr<RasterContext> rasterContext;

} // namespace

void BeginSession()
{
    images = std::make_unique<ImageCache>();
    rasterContext = std::make_unique<RasterContext>();
}

void EndSession()
{
    // References lent out earlier dangle from here on.
    images.reset();
    rasterContext.reset();
}

ImageCache& SessionImageCache()
{
    Q_ASSERT(images);
    return *images;
}

RasterContext& SessionOrOwnRasterContext(std::unique_ptr<RasterContext>& own)
{
    // The session's context wins even when `own` is already filled.
    if (rasterContext)
        return *rasterContext;
    // Later calls with the same `own` reuse it.
    if (!own)
        own = std::make_unique<RasterContext>();
    return *own;
}
