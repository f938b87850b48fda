// The raster's tuned choices measured one by one, so that each threshold's reason can be
// measured again on another machine: copies at each distance between their ends, cached
// against streaming stores at each frame size, each texel source at each texture width,
// and bands of each size. Each group's rows say which choice this machine's tuning makes.
#pragma once

void MeasureComponents();
