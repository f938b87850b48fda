// Writing runs of 32-bit pixels: the raster's only machine-specific code. Each run is
// written by a vector path (SSE2) or by plain C++, as RasterTuning says, with the same
// result. Colours are 0xAARRGGBB, premultiplied.
#pragma once

#include "raster/Tuning.h"

#include <QtGlobal>

#include <cassert>
#include <cstring>
#include <cwchar>

namespace pixels {

// How one target's runs are written.
struct Stores {
    // Past the caches: no line is read in to be written, which a picture larger than the
    // caches would otherwise do for each. FenceStreams() must follow the last such run before
    // anything reads the pixels.
    bool stream = false;
    bool vectors = true;
    bool copyGuard = true;

    static Stores Of(const RasterTuning& tuning, bool stream) { return {stream, tuning.vectors, tuning.copyGuard}; }

    void Fill(quint32* dest, int count, quint32 value) const;
    void Copy(quint32* dest, const quint32* source, int count) const;
};

// Makes the streamed runs so far visible to whatever reads the pixels next.
void FenceStreams();

// The paths of Pixels.cpp: past the caches from a 16-byte boundary on (SSE2), and a copy in
// vector moves or plain C++.
void StreamFill(quint32* dest, int count, quint32 value);
void StreamCopy(quint32* dest, const quint32* source, int count);
void GuardedCopy(quint32* dest, const quint32* source, int count, bool vectors);

// A few pixels: a loop costs less than a call.
inline void FillShort(quint32* dest, int count, quint32 value)
{
    for (int i = 0; i < count; ++i)
        dest[i] = value;
}

// Whether the destination lies within a cache line past the source modulo 4 KiB, where
// `rep movsb` crawls.
inline bool Near(const quint32* dest, const quint32* source)
{
    const quintptr apart = (quintptr(dest) - quintptr(source)) % 4096;
    return apart != 0 && apart < 64;
}

// Streaming needs SSE2 and runs long enough to reach a 16-byte boundary with room to spare;
// wmemset is the C library's 32-bit fill, vectorised for the processor it runs on (wchar_t
// is 32 bits here), which below a few pixels costs more than the stores.
inline void Stores::Fill(quint32* dest, int count, quint32 value) const
{
    static_assert(sizeof(wchar_t) == sizeof(quint32));
    if (count <= 8)
        FillShort(dest, count, value);
    else if (stream && vectors && count >= 16)
        StreamFill(dest, count, value);
    else
        std::wmemset(reinterpret_cast<wchar_t*>(dest), wchar_t(value), size_t(count));
}

inline void Stores::Copy(quint32* dest, const quint32* source, int count) const
{
    if (stream && vectors && count >= 16)
        StreamCopy(dest, source, count);
    else if (copyGuard && Near(dest, source))
        GuardedCopy(dest, source, count, vectors);
    else
        std::memcpy(dest, source, size_t(count) * sizeof(quint32));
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
inline void Blend(const Stores& stores, quint32* dest, int count, quint32 color)
{
    const quint32 alpha = color >> 24;
    if (alpha == 255)
        stores.Fill(dest, count, color);
    else if (alpha != 0)
        for (int i = 0; i < count; ++i)
            dest[i] = Over(color, dest[i]);
}

} // namespace pixels
