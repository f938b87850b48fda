// A drag in the real window: the program in a private X server of its own, filling the
// screen, its lower-right handle dragged about its place through paced pointer moves sent
// with XTest, as a hand moves a mouse reporting 60 times a second. What a paint costs the
// program and the X server in CPU time, what reaches the screen (the DAMAGE extension's
// rectangles on the root window, the software cursor's own left out), and how long each
// move takes to show; against the same for a window that does the least a window
// following the pointer can (FloorWindow.cpp), and for the QPainter panel in a window of
// its own (QtWindow.cpp). Every window sees a screen scaled as Qt scales it.
#pragma once

#include <QSize>
#include <QString>

struct DragCost {
    int moves = 0;
    int paints = 0;          // paints during the drag; moves that came faster were merged
    double programMs = 0;    // CPU time of the window's process per paint, user and system
    double serverMs = 0;     // CPU time of the X server per paint
    double damagedShare = 0; // of the panel's pixels, the share that reached the screen per move
    double screenBytes = 0;  // bytes of 32-bit pixels that reached the screen per move
    // From a motion sent to the first damage of the screen it brought, in ms.
    double latencyMedian = 0, latencyP99 = 0;
    double PerPaint() const { return programMs + serverMs; }
};

struct EndToEnd {
    DragCost program, floor, qt;
    // The program's cost per paint over the floor window's, and over the QPainter
    // window's, server included.
    double Ratio() const { return program.PerPaint() / floor.PerPaint(); }
    double QtRatio() const { return program.PerPaint() / qt.PerPaint(); }
};

// The executables dragged: the program, the floor window, and the QPainter window with the
// texture file it is to read, the program's own.
struct DraggedWindows {
    QString program, floor, qt, texture;
};

// A drag of each window filling a screen of `screen` device pixels, `scale` of them to a
// logical pixel. False, and why in `error`, when the X server, a window or xdotool could not
// be run.
bool MeasureEndToEnd(QSize screen, double scale, const DraggedWindows& windows, EndToEnd& result, QString& error);
