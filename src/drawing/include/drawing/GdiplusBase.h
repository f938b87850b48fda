// Stands in for the start-up, shutdown and status reporting of the vector drawing library
// the program was designed on. Every drawing object derives from GdiplusBase, which counts
// the live objects so that a shutdown while any is alive is detected, and keeps the status
// of the object's last failed call: no call throws. Left out: codecs, debug callbacks,
// the notification hook and every status the program cannot meet.
#pragma once

#include <cstdint>

enum Status {
    Ok,
    GenericError,
    InvalidParameter,
    OutOfMemory,
    ObjectBusy,
    NotImplemented,
    WrongState,
    FileNotFound,
    AccessDenied,
    UnknownImageFormat,
    UnsupportedGdiplusVersion,
    GdiplusNotInitialized,
};

using ULONG_PTR = std::uintptr_t;

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    bool SuppressBackgroundThread = false;
    bool SuppressExternalCodecs = false;
};

// Starts the drawing layer; objects made before this are unusable. Only version 1 is
// known, and no startup output is offered (`output` must be null).
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);

// Ends the session that `token` names. Returns ObjectBusy, and ends nothing, while any
// drawing object is still alive: objects must go first.
Status GdiplusShutdown(ULONG_PTR token);

// The number of drawing objects alive now.
int GdiplusLiveObjects();

class GdiplusBase {
public:
    // The status of the last failed call, which is then forgotten.
    Status GetLastStatus() const;

protected:
    GdiplusBase();
    GdiplusBase(const GdiplusBase&);
    GdiplusBase& operator=(const GdiplusBase&) = default;
    ~GdiplusBase();

    // Whether the layer was started when this object was made.
    bool IsUsable() const { return usable; }
    Status SetStatus(Status status) const;

private:
    bool usable;
    mutable Status lastResult = Ok;
};
