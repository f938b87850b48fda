// The class library's pointer and layout vocabulary: mouse buttons, the shift state that
// comes with a pointer event, and a control's anchors.
#pragma once

#include "Set.h"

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
