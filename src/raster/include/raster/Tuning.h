// What the raster's speed depends on and its pixels do not: how many rows it draws at a
// time, when it writes past the caches, which texel source a texture fill copies from,
// whether it uses vector moves, and in how many pieces it hands damage back.
// RasterTuning::ForThisMachine() chooses them for the processor it runs on; a test sets them
// to force each path, and every choice draws the same pixels.
#pragma once

#include <QtGlobal>

// Where a texture fill takes the texels of a span from (Texels_p.h).
enum class TexelSource {
    Automatic, // each fill chooses the one that costs least (TextureSink, Sinks.cpp)
    OwnRows,   // the texture's own rows, a run for each repeat; only at ratio 1 on whole pixels
    Period,    // one repeat of the texture placed on the device, a run for each repeat; only
               // where a repeat is a whole number of device pixels, elsewhere the placement
    Placement, // the texture's rows placed on the device across the target, a run a span
    Gather,    // each device pixel's texel looked up in turn
};

struct RasterTuning {
    // Pixel bytes of a band, the rows drawn whole before the next: the per-core cache, which
    // smaller bands do not fill and larger ones overflow.
    int bandBytes = 512 << 10;
    // Pictures of this many pixel bytes or more are written past the caches: twice the
    // last-level cache, so that no line written would still be in it when the picture is read,
    // and a cached store would read each line from memory before writing it.
    qsizetype streamBytes = qsizetype(64) << 20;
    // The largest texture placed on the device.
    qsizetype placementBytes = 16 << 20;
    // At ratio 1 on whole pixels, a texture narrower than this is placed on the device, a
    // repeat widened to at least as many pixels: copies shorter than two cache lines cost
    // more in calls than the placement costs in reads.
    int narrowTexels = 32;
    // Copies whose destination lies within a cache line past their source modulo 4 KiB go
    // through vector moves: AMD's processors copy those up to five times slower with the C
    // library's `rep movsb`. The placements on the device keep most of their rows off those
    // distances on every processor (RasterContextPrivate::TexelPlacement); this catches the
    // rest, and the texture's own rows, which lie where the texture was decoded.
    bool copyGuard = true;
    // SSE2 moves and streaming stores; without them the same in plain C++.
    bool vectors = true;
    TexelSource texels = TexelSource::Automatic;
    // What a rectangle of damage costs, in pixels (Damage_p.h): each one the repaint renders
    // the calls over anew, Qt flushes in a request of its own, and the X server clips, copies
    // and reports. ./bench measures about 3 us to Qt and the X server and 0.3 us to the
    // repaint, where a pixel costs them about 1 ns and under 0.1 ns: a rectangle for about
    // 3,000 pixels. A drag costs alike end to end from 1,024 to 16,384 within the spread of
    // its runs; 4,096 sends half the pixels that 16,384 does, in twice the rectangles.
    int damageRectPixels = 4096;

    // The choices for the processor this runs on, from its vendor and its cache sizes, as
    // the kernel reports them (the C library's own reading can be far off under a hypervisor).
    static RasterTuning ForThisMachine();
};
