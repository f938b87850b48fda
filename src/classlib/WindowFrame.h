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
