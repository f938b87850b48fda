// A drag in the real window: the program in a private X server of its own, filling the
// screen, its lower-right handle dragged through 2,000 pointer moves sent by xdotool. What
// a paint costs the program and the X server in CPU time, against the same for a window
// that does the least a window following the pointer can (FloorWindow.cpp).
#pragma once

#include <QSize>
#include <QString>

struct DragCost {
    int paints = 0;         // paints during the drag; moves that came faster were merged
    double programMs = 0;   // CPU time of the window's process per paint, user and system
    double serverMs = 0;    // CPU time of the X server per paint
    double PerPaint() const { return programMs + serverMs; }
};

struct EndToEnd {
    DragCost program, floor;
    // The program's cost per paint over the floor window's, server included.
    double Ratio() const { return program.PerPaint() / floor.PerPaint(); }
};

// False, and why in `error`, when the X server, the program or xdotool could not be run.
bool MeasureEndToEnd(QSize screen, const QString& programPath, const QString& floorPath, EndToEnd& result,
                     QString& error);
