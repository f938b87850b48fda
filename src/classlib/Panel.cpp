#include "classlib/Panel.h"

#include "PanelAccessible_p.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>

#include <cmath>
#include <optional>

// One line a paint, for measuring the program from outside; off unless QT_LOGGING_RULES has
// "project1.paint.debug=true".
Q_LOGGING_CATEGORY(lcPaint, "project1.paint", QtInfoMsg)

namespace {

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
    return int(std::floor(event.position().x()));
}
int PixelY(const QMouseEvent& event)
{
    return int(std::floor(event.position().y()));
}

} // namespace

TPanel::TPanel(TComponent* AOwner)
    : QWidget(qobject_cast<QWidget*>(AOwner))
{
    hide();
    setMouseTracking(true);
    // Paint covers every pixel, so nothing beneath needs painting first; its picture keeps
    // its place when the panel is resized, anchored to the top-left corner.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    InstallPanelAccessibility();
}

void TPanel::SetParent(TWinControl* parent)
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(parent);
    if (parent) {
        parent->installEventFilter(this);
        RecordAnchorMargins();
        show();
    }
}

void TPanel::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    RecordAnchorMargins();
}

void TPanel::SetAnchors(TAnchors value)
{
    anchors = value;
    RecordAnchorMargins();
}

void TPanel::SetColor(TColor value)
{
    color = value;
    update();
}

void TPanel::SetParentBackground(bool value)
{
    parentBackground = value;
    update();
}

void TPanel::SetTabStop(bool value)
{
    setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
}

void TPanel::SetFocus()
{
    setFocus(Qt::MouseFocusReason);
}

void TPanel::SetAccessibleText(const String& name, const String& description)
{
    setAccessibleName(QString::fromStdU16String(name));
    setAccessibleDescription(QString::fromStdU16String(description));
}

void TPanel::SetAccessibleItems(const std::vector<String>& names)
{
    accessibleItems.clear();
    for (const String& name : names)
        accessibleItems.push_back({name, {}, {}});
}

void TPanel::SetAccessibleValue(int item, const String& value, const TRect& bounds)
{
    AccessibleItem& it = accessibleItems.at(std::size_t(item));
    it.bounds = bounds;
    if (it.value == value)
        return;
    it.value = value;
    NotifyItemValueChanged(*this, item);
}

void TPanel::AnnounceAccessibleValue(int item, const String& value, const TRect& bounds)
{
    AccessibleItem& it = accessibleItems.at(std::size_t(item));
    it.bounds = bounds;
    it.value = value;
    Announce(it.name + u" " + value);
}

void TPanel::SetAccessibleFocus(int item)
{
    accessibleFocus = item;
    accessibleDescribed = entering ? item : -1;
    // After Qt's own word that the panel has the keyboard, which it sends once the panel has
    // been told: the item's is the last, and the one screen readers keep.
    QMetaObject::invokeMethod(
        this,
        [this, item] {
            if (hasFocus() && accessibleFocus == item)
                NotifyItemFocused(*this, item);
        },
        Qt::QueuedConnection);
}

void TPanel::Announce(const String& text)
{
    announcement = text;
    NotifyAnnouncement(*this);
}

void TPanel::Invalidate()
{
    update();
}

void TPanel::Repaint()
{
    if (!isVisible() || !updatesEnabled())
        return;
    repaint(Record());
    update(retained.FinishRepaint());
}

QRegion TPanel::Record()
{
    // The drawing calls are recorded before any pixel is drawn, so where the picture differs
    // from what the panel shows is known in time to paint, and send to the screen, only that.
    PaintOn(retained.BeginRecord(size(), devicePixelRatioF(), mapTo(window(), QPoint())));
    return retained.EndRecord();
}

void TPanel::Paint()
{
    const int w = Width(), h = Height();
    // The raised bevel: highlight along the top and left, shadow along the bottom and right,
    // the shadow taking the two corners where they meet.
    canvas.FillRect({0, 0, w - 1, 1}, clBtnHighlight);
    canvas.FillRect({0, 1, 1, h - 1}, clBtnHighlight);
    canvas.FillRect({w - 1, 0, w, h}, clBtnShadow);
    canvas.FillRect({0, h - 1, w - 1, h}, clBtnShadow);
    const QWidget* parent = parentWidget();
    const TColor face = parentBackground && parent ? ColorToRGB(SystemColor(parent->backgroundRole()), parent->palette()) : color;
    canvas.FillRect({1, 1, w - 1, h - 1}, face);
}

void TPanel::MouseDown(TMouseButton, TShiftState, int, int) { }
void TPanel::MouseMove(TShiftState, int, int) { }
void TPanel::MouseUp(TMouseButton, TShiftState, int, int) { }
void TPanel::DoEnter(TFocusCause) { }
void TPanel::DoExit() { }
void TPanel::KeyDown(WORD&, TShiftState) { }
void TPanel::WindowActivated() { }
void TPanel::Resize() { }

bool TPanel::Key(QKeyEvent* event)
{
    WORD key = KeyOf(event->key());
    if (key == 0)
        return false;
    KeyDown(key, ShiftOf(*event));
    return key == 0;
}

bool TPanel::event(QEvent* event)
{
    // Qt hands the window's activation on to the widgets in it.
    if (event->type() == QEvent::WindowActivate)
        WindowActivated();
    // Tab and Shift+Tab move the focus before a key notification would see them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && Key(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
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
    entering = true;
    DoEnter(reason == Qt::TabFocusReason ? fcTab : reason == Qt::BacktabFocusReason ? fcBacktab : fcOther);
    entering = false;
}

void TPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    DoExit();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QBackingStore* store = window()->backingStore();
    if (DeviceContext* dc = retained.BeginPresent(*this, store ? store->paintDevice() : nullptr))
        PaintOn(*dc);
    update(retained.EndPresent());
    qCDebug(lcPaint, "painted");
}

void TPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
    // A window resized gets a backing store of its new size, which Qt paints in full when the
    // window system exposes it (Qt keeps static contents only on Windows), and which presents
    // the recording that paint makes; a paint asked for before would send the window twice.
    const QBackingStore* store = window()->backingStore();
    if (!isVisible() || !updatesEnabled() || !store || store->size() != window()->size())
        return;
    // The panel resized within its window: the store keeps the panel's pixels, and Qt
    // repaints what the new size uncovers; the rest that it changes, the bevel's moved edges,
    // is recorded now to be painted with it.
    const QRegion changed = Record();
    update(changed.isEmpty() ? retained.FinishRepaint() : changed);
}

void TPanel::PaintOn(DeviceContext& dc)
{
    canvas.handle = &dc;
    canvas.palette = &palette();
    Paint();
    canvas.handle = nullptr;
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

void TPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event, true);
}

void TPanel::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(ShiftOf(*event, false), PixelX(*event), PixelY(*event));
}

void TPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto button = ButtonOf(event->button()))
        MouseUp(*button, ShiftOf(*event, false), PixelX(*event), PixelY(*event));
}

bool TPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return false;
}

void TPanel::RecordAnchorMargins()
{
    if (const QWidget* parent = parentWidget()) {
        rightMargin = parent->width() - (x() + width());
        bottomMargin = parent->height() - (y() + height());
    }
}

void TPanel::FollowParent()
{
    const QWidget* parent = parentWidget();
    QRect bounds = geometry();
    const int right = parent->width() - rightMargin;
    const int bottom = parent->height() - bottomMargin;
    if (anchors.Contains(akRight))
        anchors.Contains(akLeft) ? bounds.setRight(right - 1) : bounds.moveRight(right - 1);
    if (anchors.Contains(akBottom))
        anchors.Contains(akTop) ? bounds.setBottom(bottom - 1) : bounds.moveBottom(bottom - 1);
    bounds.setWidth(std::max(bounds.width(), 0));
    bounds.setHeight(std::max(bounds.height(), 0));
    setGeometry(bounds);
}
