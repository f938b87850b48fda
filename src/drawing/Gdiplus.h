// The drawing layer as one include: start-up and status, paths, images, brushes, pens and
// the drawing surface.
#pragma once

#include "Brush.h"
#include "GdiplusBase.h"
#include "Graphics.h"
#include "GraphicsPath.h"
#include "Image.h"
#include "Pen.h"
