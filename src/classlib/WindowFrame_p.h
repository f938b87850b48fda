// The frame that a window manager will put around a top-level window, known before the
// window is shown, so that the window can be placed as the user will see it, frame and all.
#pragma once

#include <QMargins>

class QWidget;

// The frame's width on each side, in the window's logical pixels. On X11 it is asked of
// the window manager before the window is mapped (_NET_REQUEST_FRAME_EXTENTS), waiting at
// most `timeoutMs` for the answer; none where no window manager runs or none answers in
// time. Elsewhere, what Qt knows of the frame (Wayland compositors place windows themselves).
QMargins ExpectedFrameMargins(QWidget& window, int timeoutMs);

// Gives the top-level window's X11 window a background of `rgb` (0xRRGGBB), which the X
// server shows wherever the window's own pixels have not been drawn. At a fractional scale
// factor a window manager may give the window a device size that the widget's whole logical
// size does not cover (Qt 6.4 asks for resizes in steps of the scale rounded, 2 at 2.25), and
// there the device pixels past it show this colour instead of whatever the server held. Does
// nothing elsewhere than on X11.
void SetWindowBackground(QWidget& window, unsigned rgb);
