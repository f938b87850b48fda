// Where the keyboard is on the warp panel: which corner its keys move.
#pragma once

#include "classlib/Canvas.h"
#include "classlib/Types.h"
#include "drawing/GdiplusTypes.h"

// A ring about the corner's handle; where the corner lies outside `inside` (the panel's
// pixels within its bevel), an arrow inside that edge, at the nearest point to the corner,
// pointing at it. Drawn in fills of whole pixels, black between white.
void PaintFocusIndicator(TCanvas& canvas, const TRect& inside, const TGPPointF& corner);
