// A drag in the real window: the program in a private X server of its own, filling the
// screen, its lower-right handle dragged about its place through paced pointer moves sent
// with XTest, as a hand moves a mouse reporting 60 times a second. What a paint costs the
// program and the X server in CPU time, what reaches the screen (the DAMAGE extension's
// rectangles on the root window, the software cursor's own left out), and how long each
// move takes to show; against the same for a window that does the least a window
// following the pointer can (FloorWindow.cpp), and for the QPainter panel in a window of
// its own (QtWindow.cpp). Every window sees a screen scaled as Qt scales it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

struct DragCost {
    int moves = 0;
    int paints = 0;          // paints during the drag; moves that came faster were merged
    double programMs = 0;    // CPU time of the window's process per paint, user and system
    double serverMs = 0;     // CPU time of the X server per paint
    double damagedShare = 0; // of the panel's pixels, the share that reached the screen per move
    double screenBytes = 0;  // bytes of 32-bit pixels that reached the screen per move
    double screenRects = 0;  // the rectangles they came in, per move
    // From a motion sent to the first damage of the screen it brought, in ms.
    double latencyMedian = 0, latencyP99 = 0;
    double PerPaint() const { return programMs + serverMs; }
};

struct EndToEnd {
    DragCost program, floor, qt;
    // Of the program's panel, the share whose pixels a move changes (ChangedShare in bench.cpp).
    double changedShare = 0;
    // The program's cost per paint over the floor window's, and over the QPainter
    // window's, server included.
    double Ratio() const { return program.PerPaint() / floor.PerPaint(); }
    double QtRatio() const { return program.PerPaint() / qt.PerPaint(); }
    // The X server's work for the program over its work for the floor window.
    double ServerRatio() const { return program.serverMs / floor.serverMs; }
    // What reached the screen for the program over what changed.
    double SentRatio() const { return program.damagedShare / changedShare; }
};

// The executables dragged: the program, the floor window, and the QPainter window with the
// texture file it is to read, the program's own.
struct DraggedWindows {
    QString program, floor, qt, texture;
};

// The program's panel in its window filling a screen of `screen` device pixels, `scale` of
// them to a logical pixel: at (5, 35), 10 and 40 logical pixels smaller than the window.
QRect ProgramPanel(QSize screen, double scale);

// The drag of the handle at the lower-right corner of a panel laid out as `panel` (logical
// pixels in a window at the screen's corner): where the pointer presses, then each move, in
// device pixels of the screen.
struct DragPath {
    QPoint press;
    std::vector<QPoint> moves;
};
DragPath DragOf(const QRect& panel, double scale);

// The program's window as designed (resources/Unit1.ui), where a live resize starts.
inline constexpr QSize designedSize(869, 607);
// The sizes a live resize passes through, from the designed size to a screen's, one for each
// move of the pointer.
std::vector<QSize> ResizeSteps(QSize screen);

// What a live resize costs, per step.
struct ResizeCost {
    int steps = 0;
    int paints = 0;
    double programMs = 0, serverMs = 0; // CPU time of the window's process and of the X server
    double sentShare = 0;               // of the window's pixels at each step, the share that reached the screen
    double screenBytes = 0;             // bytes of 32-bit pixels that reached the screen
    double PerStep() const { return programMs + serverMs; }
};

struct LiveResize {
    ResizeCost program, floor, qt;
    // Of the program's window at each step, the share whose pixels the step changed, new ones
    // included (ResizeChangedShare in bench.cpp).
    double changedShare = 0;
};

// What `count` rectangles of `side` x `side` pixels cost, repainted on every move of a drag
// in a window of their own (RectsWindow.cpp).
struct RectanglesCost {
    int count = 0, side = 0;
    DragCost cost;
};

// A drag of each window filling a screen of `screen` device pixels, `scale` of them to a
// logical pixel. False, and why in `error`, when the X server, a window or xdotool could not
// be run.
bool MeasureEndToEnd(QSize screen, double scale, const DraggedWindows& windows, EndToEnd& result, QString& error);
// Each window at the screen's corner, from the designed size, resized to fill a screen of
// `screen` pixels at scale 1 through ResizeSteps, at the pace of the drag's moves.
bool MeasureResize(QSize screen, const DraggedWindows& windows, LiveResize& result, QString& error);
// A drag of the rectangles window `window` filling a screen of `screen` pixels at scale 1,
// for each row's count and side.
bool MeasureRectangles(QSize screen, const QString& window, std::vector<RectanglesCost>& rows, QString& error);
