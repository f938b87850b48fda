// The raster's tuned choices measured one by one, so that each threshold's reason can be
// measured again on another machine: copies at each distance between their ends, cached
// against streaming stores at each picture size, each texel source at each texture width,
// and bands of each size. Each group's rows say which choice this machine's tuning makes.
#pragma once

void MeasureComponents();

// What a rectangle of a region costs, and what a pixel does, in µs and ns.
struct RectangleCost {
    double rectUs = 0, pixelNs = 0;
    // The pixels a rectangle costs as much as.
    double Pixels() const { return rectUs * 1000 / pixelNs; }
};

// The repaint's part: the panel's first paint at 1920x1080 rendered on squares of pixels, as
// many as a region's rectangles come to and as large.
RectangleCost MeasureRepaintRectangles();
