// The drawing layer as one include: start-up and status, points and rectangles, paths, images, brushes, pens and
// the drawing surface.
#pragma once

#include "drawing/Brush.h"
#include "drawing/GdiplusBase.h"
#include "drawing/GdiplusTypes.h"
#include "drawing/Graphics.h"
#include "drawing/GraphicsPath.h"
#include "drawing/Image.h"
#include "drawing/Pen.h"
