// Stands in for the class library's canvas: the drawing target of one paint of a control,
// with the device context that the drawing library draws into, and the control's palette,
// which gives the system colours. Left out: pens, brushes, fonts, text and every drawing
// call but a solid rectangle fill.
#pragma once

#include "classlib/Types.h"
#include "drawing/DeviceContext.h"

class TCanvas {
public:
    // The device context of the paint in progress; null outside a paint.
    HDC Handle() const { return handle; }
    void FillRect(const TRect& rect, TColor color);

private:
    friend class TPanel;
    HDC handle = nullptr;
    const QPalette* palette = nullptr; // while `handle` is set
};
