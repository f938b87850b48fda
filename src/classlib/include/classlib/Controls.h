// Stands in for the class library's input and layout vocabulary: mouse buttons, the shift
// state that comes with a pointer or key event, the virtual-key codes of the keys a control
// handles, a control's anchors, and its object and component roots, which are Qt's QObject
// (the owner destroys what it owns), and the control that holds others, a Qt widget. Left out: extra mouse buttons, every other
// key code, touch input, alignment and docking.
#pragma once

#include "classlib/Set.h"

#include <QObject>

class QWidget;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// The modifier keys and mouse buttons held, and whether the press is a double-click's
// second.
enum class TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateElement;
using TShiftState = TSet<TShiftStateElement>;

// A key as a key notification names it; 0 once a control has handled it. A letter key is
// its capital's character code ('Z').
using WORD = unsigned short;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;

// How the keyboard came to a control: by Tab, by Shift+Tab, or otherwise (its window made
// active again, a call).
enum class TFocusCause { fcTab, fcBacktab, fcOther };
using enum TFocusCause;

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = TSet<TAnchorKind>;

using TObject = QObject;
using TComponent = QObject;
// A control that holds others: a form or a panel.
using TWinControl = QWidget;
