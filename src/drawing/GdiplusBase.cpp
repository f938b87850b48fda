/*
 * Keeps one drawing session's token, the count of live drawing objects and each object's last
 * error. An object built while no session is active starts as unusable, and shutdown is refused
 * while any counted object lives.
 */
#include "drawing/GdiplusBase.h"

#include "Session_p.h"

namespace {

// One thread draws (the GUI thread), so plain counters suffice.
int liveObjects = 0;
ULONG_PTR activeToken = 0;
ULONG_PTR lastToken = 0;

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output)
{
    if (!token || !input || output || input->SuppressBackgroundThread)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (activeToken != 0)
        return WrongState;
    // The counter is not reset at shutdown, so a start, stop and start give 1, then 2, and the
    // stale 1 cannot end the second session.
    activeToken = *token = ++lastToken;
    BeginSession();
    return Ok;
}

Status GdiplusShutdown(ULONG_PTR token)
{
    if (token == 0 || token != activeToken)
        return InvalidParameter;
    if (liveObjects != 0)
        return ObjectBusy;
    activeToken = 0;
    EndSession();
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
    // Success leaves an earlier error in place until GetLastStatus reads and clears it.
    if (status != Ok)
        lastResult = status;
    return status;
}
