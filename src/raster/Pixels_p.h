// Writing runs of 32-bit pixels: the raster's only machine-specific code. Each run is
// written by a vector path (SSE2) or by plain C++, as RasterTuning says, with the same
// result. Colours are 0xAARRGGBB, premultiplied.
#pragma once

#include "Tuning.h"

#include <QtGlobal>

#include <cassert>
#include <cstring>

namespace pixels {

// How one target's runs are written.
struct Stores {
    // Past the caches: no line is read in to be written, which a frame larger than the
    // caches would otherwise do for each. Streamed() must follow the last such run before
    // anything reads the pixels.
    bool stream = false;
    bool vectors = true;
    bool copyGuard = true;

    static Stores Of(const RasterTuning& tuning, bool stream)
    {
        return {stream, tuning.vectors, tuning.copyGuard};
    }

    void Fill(quint32* dest, int count, quint32 value) const;
    void Copy(quint32* dest, const quint32* source, int count) const;
};

// Makes the streamed runs so far visible to whatever reads the pixels next.
void Streamed();

// A few pixels: a loop costs less than a call.
inline void FillShort(quint32* dest, int count, quint32 value)
{
    for (int i = 0; i < count; ++i)
        dest[i] = value;
}

// Premultiplied "over": each channel of the destination times (255 - alpha) / 255, rounded
// as QPainter does, two channels at a time.
inline quint32 Over(quint32 source, quint32 dest)
{
    const quint32 keep = 255 - (source >> 24);
    quint32 rb = (dest & 0xFF00FF) * keep;
    rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    quint32 ag = ((dest >> 8) & 0xFF00FF) * keep;
    ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
    return source + rb + ag;
}

// Each source pixel over its destination; opaque ones replace it, clear ones leave it.
inline void OverRun(quint32* dest, const quint32* source, int count)
{
    for (int i = 0; i < count; ++i) {
        const quint32 s = source[i], alpha = s >> 24;
        if (alpha == 255)
            dest[i] = s;
        else if (alpha != 0)
            dest[i] = Over(s, dest[i]);
    }
}

// One colour over a run: filled where opaque.
inline void Paint(const Stores& stores, quint32* dest, int count, quint32 color)
{
    const quint32 alpha = color >> 24;
    if (alpha == 255)
        stores.Fill(dest, count, color);
    else if (alpha != 0)
        for (int i = 0; i < count; ++i)
            dest[i] = Over(color, dest[i]);
}

} // namespace pixels
