// The drawing objects as one include: start-up and status (GdiplusBase.h), points and
// rectangles (GdiplusTypes.h), paths (GraphicsPath.h), images (Image.h), brushes (Brush.h),
// pens (Pen.h) and the drawing surface (Graphics.h, with the device context it draws on,
// DeviceContext.h). The one public header it leaves out is RetainedRecording.h, which the
// class library's panel alone uses.
#pragma once

#include "drawing/Brush.h"
#include "drawing/GdiplusBase.h"
#include "drawing/GdiplusTypes.h"
#include "drawing/Graphics.h"
#include "drawing/GraphicsPath.h"
#include "drawing/Image.h"
#include "drawing/Pen.h"
