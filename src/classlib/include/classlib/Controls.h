// Stands in for the class library's pointer and layout vocabulary: mouse buttons, the
// shift state that comes with a pointer event, a control's anchors, and its object and
// component roots, which are Qt's QObject (the owner destroys what it owns). Left out:
// extra mouse buttons, keyboard and touch input, alignment and docking.
#pragma once

#include "classlib/Set.h"

#include <QObject>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// The modifier keys and mouse buttons held, and whether the press is a double-click's
// second.
enum class TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateElement;
using TShiftState = TSet<TShiftStateElement>;

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = TSet<TAnchorKind>;

using TObject = QObject;
using TComponent = QObject;
