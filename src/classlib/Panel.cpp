#include "classlib/Panel.h"

#include "PanelAccessibleModel_p.h"
#include "PanelAccessible_p.h"

#include <QBackingStore>
#include <QLoggingCategory>

#include <algorithm>

// One line a paint, for measuring the program from outside; off unless QT_LOGGING_RULES has
// "project1.paint.debug=true".
Q_LOGGING_CATEGORY(lcPaint, "project1.paint", QtInfoMsg)

TPanel::TPanel(TComponent* AOwner)
    : QWidget(qobject_cast<QWidget*>(AOwner))
    , accessible(new PanelAccessibleModel(*this))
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

TPanel::~TPanel() = default;

void TPanel::SetAccessibleText(const String& name, const String& description)
{
    setAccessibleName(QString::fromStdU16String(name));
    setAccessibleDescription(QString::fromStdU16String(description));
}

void TPanel::SetAccessibleItems(const std::vector<String>& names)
{
    accessible->SetItems(names);
}

void TPanel::SetAccessibleValue(int item, const String& value, const TRect& bounds)
{
    accessible->SetValue(item, value, bounds);
}

void TPanel::AnnounceAccessibleValue(int item, const String& value, const TRect& bounds)
{
    accessible->AnnounceValue(item, value, bounds);
}

void TPanel::SetAccessibleFocus(int item)
{
    accessible->SetFocus(item, entering);
}

void TPanel::Announce(const String& text)
{
    accessible->Announce(text);
}

int TPanel::AccessibleFocus() const
{
    return accessible->Focus();
}

const String& TPanel::Announcement() const
{
    return accessible->Announcement();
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

void TPanel::ShownAtSize() { }
void TPanel::Resize() { }

bool TPanel::event(QEvent* event)
{
    // Qt hands the window's activation on to the widgets in it.
    if (event->type() == QEvent::WindowActivate)
        TellShownAtSize();
    // Tab and Shift+Tab move the focus before a key notification would see them.
    return TakeTab(event) || QWidget::event(event);
}

void TPanel::TellShownAtSize()
{
    if (shownAtSize || !isActiveWindow())
        return;
    shownAtSize = true;
    ShownAtSize();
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
    // A tiling desktop's window may be painted at the size it keeps ahead of the word that it
    // is active.
    TellShownAtSize();
    canvas.handle = &dc;
    canvas.palette = &palette();
    Paint();
    canvas.handle = nullptr;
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
