// Stands in for the class library's panel control on a Qt widget. The widget's events
// become the library's notifications, which a derived control overrides: Paint, and
// MouseDown, MouseMove and MouseUp for the left, right and middle buttons, with every move
// reported, pressed button or not; with a tab stop, DoEnter and DoExit as the keyboard
// comes and goes, and KeyDown for Tab (Shift+Tab as Tab with ssShift), the arrow keys, Esc
// and the letter keys, each of which goes on as usual (Tab and the arrows move the focus)
// unless the control takes it; Resize, and ShownAtSize once the window is shown at the size
// it keeps. Qt grabs the pointer for the widget from any button's press until every button
// is up, so each release reaches the panel wherever the pointer is. The face is the
// library's default: a raised one-pixel bevel in the palette's light and dark colours
// (clBtnHighlight, clBtnShadow) around a fill in the panel's colour. Qt composes every
// widget paint off-screen in its backing store before it reaches the screen, which is what
// double buffering asks; the property is kept as the design states it. The backing store
// also keeps the panel's last picture, whose recording the panel keeps
// (drawing/RetainedRecording.h), so Repaint draws, and sends to the screen, only the pixels
// where the new picture may differ from it, and so does a resize, where the store keeps the
// panel's pixels.
// Left out: captions, bevel styles and widths, borders, alignment, docking and the
// optional event properties.
#pragma once

#include "classlib/Canvas.h"
#include "classlib/Controls.h"
#include "classlib/SysUtils.h"
#include "classlib/Types.h"
#include "drawing/RetainedRecording.h"

#include <QWidget>

#include <vector>

class PanelAccessibleModel;

class TPanel : public QWidget {
public:
    // The panel is owned by `AOwner` (destroyed with it) but shows only once it has a parent.
    explicit TPanel(TComponent* AOwner);
    ~TPanel() override;

    void SetParent(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height);
    // The outer size, bevel included.
    int Width() const { return width(); }
    int Height() const { return height(); }

    // Edges that keep their distance to the same edges of the parent's client area.
    void SetAnchors(TAnchors value);
    TAnchors Anchors() const { return anchors; }

    void SetColor(TColor value);
    TColor Color() const { return color; }
    // When set, the face takes the parent's colour instead of the panel's.
    void SetParentBackground(bool value);
    bool ParentBackground() const { return parentBackground; }
    void SetDoubleBuffered(bool value) { doubleBuffered = value; }
    bool DoubleBuffered() const { return doubleBuffered; }
    // Whether Tab and Shift+Tab stop at the panel, after the controls made before it.
    void SetTabStop(bool value);
    bool TabStop() const { return focusPolicy() == Qt::TabFocus; }
    // Whether the panel has the keyboard.
    bool Focused() const { return hasFocus(); }
    // Gives the panel the keyboard, as a click does (DoEnter with fcOther); in a window that
    // is not active, once it is.
    void SetFocus();

    // What assistive tools say of the control: its name and what it is for.
    void SetAccessibleText(const String& name, const String& description);
    // Parts of the control that assistive tools find inside it, by name, each a spin box
    // showing a value (SetAccessibleValue); the control is then a group of them. While the
    // control has the keyboard, the item SetAccessibleFocus names has it, and screen readers
    // say its name and value, and the value again as it changes.
    void SetAccessibleItems(const std::vector<String>& names);
    void SetAccessibleValue(int item, const String& value, const TRect& bounds);
    // The item's new value told as an announcement of its name and value, with no word of a
    // changed value: screen readers say it once, wherever the keyboard is.
    void AnnounceAccessibleValue(int item, const String& value, const TRect& bounds);
    // Named as the keyboard comes into the control (in DoEnter), the item also carries the
    // control's description, which screen readers then say once, with it.
    void SetAccessibleFocus(int item);
    // A sentence screen readers say at once, wherever the keyboard is (a notification).
    void Announce(const String& text);

    // The item SetAccessibleFocus named last, and the sentence Announce said last.
    int AccessibleFocus() const;
    const String& Announcement() const;

    // A repaint when the window system next paints; Repaint paints before it returns, of the
    // whole picture the pixels where it may differ from what the panel shows.
    void Invalidate();
    void Repaint();

protected:
    TCanvas* Canvas() { return &canvas; }

    virtual void Paint();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The keyboard has come, and how, or gone.
    virtual void DoEnter(TFocusCause Cause);
    virtual void DoExit();
    // A key pressed while the panel has the keyboard; setting `Key` to 0 takes it.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    // The panel's window is shown at the size the desktop gives it to keep: once, before the
    // first paint of the active window or as the window first becomes active, whichever
    // comes first. A tiling desktop may size a window only after its first picture (sway
    // always, i3 when that paint wins the race with its resize), so a paint may come before.
    virtual void ShownAtSize();
    // The panel's size has changed.
    virtual void Resize();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Records Paint for a repaint; the pixels to repaint.
    QRegion Record();
    // Paint, on the canvas over the device context `dc`.
    void PaintOn(DeviceContext& dc);
    void Press(QMouseEvent* event, bool secondClick);
    // Offers the key to KeyDown; whether the panel took it. TakeTab offers Tab and
    // Shift+Tab, which Qt would take to move the focus, and says whether the panel took it.
    bool Key(QKeyEvent* event);
    bool TakeTab(QEvent* event);
    // ShownAtSize, the first time the window is active.
    void TellShownAtSize();
    void RecordAnchorMargins();
    void FollowParent();

    TCanvas canvas;
    RetainedRecording retained;
    TAnchors anchors{akLeft, akTop};
    int rightMargin = 0;
    int bottomMargin = 0;
    TColor color = clBtnFace;
    bool parentBackground = true;
    bool doubleBuffered = false;
    // What assistive tools read of the panel; a child of the panel's, which outlives the
    // panel's accessible interfaces.
    PanelAccessibleModel* accessible;
    bool entering = false; // inside DoEnter
    bool shownAtSize = false;
};
