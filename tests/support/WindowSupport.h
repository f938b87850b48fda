// What the tests of the program's window and its fuzz targets share: pointer events sent to
// the panel, a step's paints waited out, and what the window shows of the panel against a
// full paint of it.
#pragma once

#include "Unit1.h"

#include <QEvent>
#include <QImage>
#include <QPoint>

// Until the paints that the last step asked for, and those they asked for, are done.
void Settle();

// A pointer event at `at` (panel pixels) on the panel: a press or release of the left button,
// or a move, with the buttons `held`.
void Send(QWidget& panel, QEvent::Type type, QPointF at, Qt::MouseButtons held);

// The panel pixel of corner i.
QPoint Corner(const TMyPanel& panel, int i);

// The form's warp panel; null when it has none.
TMyPanel* PanelOf(QWidget& form);

// What the form's backing store shows of the panel, and what a full paint of the form
// shows there, each in 32-bit device pixels.
QImage Shown(const QWidget& form, const QWidget& panel);
QImage FullPaint(QWidget& form, const QWidget& panel);
