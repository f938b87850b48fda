// The widget's pointer, key and focus events turned into the panel's notifications.
#include "classlib/Panel.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <optional>

namespace {

// Buttons other than these three give no value, and Press and mouseReleaseEvent then send no
// notification.
std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return std::nullopt;
    }
}

// The modifier keys held.
TShiftState ShiftOf(Qt::KeyboardModifiers keys)
{
    TShiftState shift;
    if (keys & Qt::ShiftModifier)
        shift << ssShift;
    if (keys & Qt::AltModifier)
        shift << ssAlt;
    if (keys & Qt::ControlModifier)
        shift << ssCtrl;
    return shift;
}

// Qt's buttons() already counts the button being pressed and no longer counts the one released: a
// lone left click gives MouseDown with ssLeft and MouseUp without it.
TShiftState ShiftOf(const QMouseEvent& event, bool secondClick)
{
    TShiftState shift = ShiftOf(event.modifiers());
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        shift << ssLeft;
    if (buttons & Qt::RightButton)
        shift << ssRight;
    if (buttons & Qt::MiddleButton)
        shift << ssMiddle;
    if (secondClick)
        shift << ssDouble;
    return shift;
}

// 0 means the library has no code for the key, and Key relies on that to leave the key to Qt.
WORD KeyOf(int key)
{
    // Qt's letter keys are their capitals' codes, as the library's are.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return WORD(key);
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return 0;
    }
}

TShiftState ShiftOf(const QKeyEvent& event)
{
    TShiftState shift = ShiftOf(event.modifiers());
    // Shift+Tab comes as a key of its own.
    if (event.key() == Qt::Key_Backtab)
        shift << ssShift;
    return shift;
}

// Panel client pixels: the pixel under the pointer, whatever fraction a scaled screen reports.
int PixelX(const QMouseEvent& event)
{
    // Rounds down rather than towards zero, since a drag can leave the panel by its left edge:
    // -0.5 is pixel -1, where a plain cast would give 0, a pixel inside.
    return int(std::floor(event.position().x()));
}
int PixelY(const QMouseEvent& event)
{
    return int(std::floor(event.position().y()));
}

} // namespace

void TPanel::MouseDown(TMouseButton, TShiftState, int, int) { }
void TPanel::MouseMove(TShiftState, int, int) { }
void TPanel::MouseUp(TMouseButton, TShiftState, int, int) { }
void TPanel::DoEnter(TFocusCause) { }
void TPanel::DoExit() { }
// Leaves the key non-zero, so a panel that doesn't override this takes no key.
void TPanel::KeyDown(WORD&, TShiftState) { }

bool TPanel::Key(QKeyEvent* event)
{
    WORD key = KeyOf(event->key());
    // Must come before KeyDown: a 0 afterwards means the key was taken, so an unknown key would
    // pass for a handled one.
    if (key == 0)
        return false;
    KeyDown(key, ShiftOf(*event));
    return key == 0;
}

// Other keys fail the test before Key is called, so KeyDown doesn't see them here; they come
// through keyPressEvent.
bool TPanel::TakeTab(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !Key(key))
        return false;
    key->accept();
    return true;
}

void TPanel::keyPressEvent(QKeyEvent* event)
{
    if (Key(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Set only around DoEnter, so that an item named there counts as the one the keyboard entered
    // by.
    entering = true;
    DoEnter(reason == Qt::TabFocusReason ? fcTab : reason == Qt::BacktabFocusReason ? fcBacktab : fcOther);
    entering = false;
}

void TPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    DoExit();
}

void TPanel::Press(QMouseEvent* event, bool secondClick)
{
    if (const auto button = ButtonOf(event->button()))
        MouseDown(*button, ShiftOf(*event, secondClick), PixelX(*event), PixelY(*event));
}

void TPanel::mousePressEvent(QMouseEvent* event)
{
    Press(event, false);
}

// Qt sends this in place of the second press, so a double-click arrives as MouseDown, MouseUp,
// MouseDown with ssDouble, MouseUp.
void TPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event, true);
}

// A move has no button of its own; those held are in the shift state.
void TPanel::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(ShiftOf(*event, false), PixelX(*event), PixelY(*event));
}

void TPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto button = ButtonOf(event->button()))
        MouseUp(*button, ShiftOf(*event, false), PixelX(*event), PixelY(*event));
}
