#include "drawing/GdiplusBase.h"

#include "drawing/Session.h"

#include "raster/Context.h"

#include <memory>

namespace {

// One thread draws (the GUI thread), so plain counters suffice.
int liveObjects = 0;
ULONG_PTR activeToken = 0;
ULONG_PTR lastToken = 0;
// What the session keeps for its objects, from start-up to shutdown.
std::unique_ptr<ImageCache> images;
std::unique_ptr<RasterContext> raster;

} // namespace

ImageCache& SessionImageCache()
{
    Q_ASSERT(images);
    return *images;
}

RasterContext* SessionRasterContext()
{
    return raster.get();
}

RasterContext& SessionOrOwnRasterContext(std::unique_ptr<RasterContext>& own)
{
    if (raster)
        return *raster;
    if (!own)
        own = std::make_unique<RasterContext>();
    return *own;
}

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output)
{
    if (!token || !input || output || input->SuppressBackgroundThread)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (activeToken != 0)
        return WrongState;
    activeToken = *token = ++lastToken;
    images = std::make_unique<ImageCache>();
    raster = std::make_unique<RasterContext>();
    return Ok;
}

Status GdiplusShutdown(ULONG_PTR token)
{
    if (token == 0 || token != activeToken)
        return InvalidParameter;
    if (liveObjects != 0)
        return ObjectBusy;
    activeToken = 0;
    images.reset();
    raster.reset();
    return Ok;
}

int GdiplusLiveObjects()
{
    return liveObjects;
}

GdiplusBase::GdiplusBase()
    : usable(activeToken != 0)
{
    ++liveObjects;
    if (!usable)
        lastResult = GdiplusNotInitialized;
}

GdiplusBase::GdiplusBase(const GdiplusBase& other)
    : usable(other.usable)
{
    ++liveObjects;
}

GdiplusBase::~GdiplusBase()
{
    --liveObjects;
}

Status GdiplusBase::GetLastStatus() const
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

Status GdiplusBase::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}
