// The main window (Unit1.cpp) and the warp panel: its state and pointer (MyPanel.cpp), its
// keys (MyPanelKeys.cpp), its picture (MyPanelPaint.cpp) and what assistive tools hear of it
// (MyPanelAccessible.cpp).
#pragma once

#include "classlib/Button.h"
#include "classlib/FileWatch.h"
#include "classlib/Form.h"
#include "classlib/Panel.h"
#include "drawing/GraphicsPath.h"

#include "WarpHistory.h"

#include <array>
#include <memory>

class TMyPanel : public TPanel {
public:
    explicit TMyPanel(TComponent* AOwner);
    ~TMyPanel() override;

    // Ends a drag, then forgets the shape; the next paint lays it out afresh for the panel's
    // size. Undo brings the shape and the corners back.
    void ResetWarp();

    // Read-only views of the warp state.
    const std::array<TGPPointF, 4>& Corners() const { return PtsF; }
    int DraggedCorner() const { return PointsNo; }
    int SelectedCorner() const { return SelectedNo; }
    bool IsLaidOut() const { return SrcPath != nullptr; }

    // Half the panel's outer width and height, centred up to the rounding.
    static TRect InitialLayout(int width, int height);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter(TFocusCause Cause) override;
    void DoExit() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void ShownAtSize() override;
    void Resize() override;

private:
    // The fill's image, beside the program.
    static String TextureFileName();
    // The corners on the layout rectangle: upper-left, upper-right, lower-left, lower-right.
    static std::array<TGPPointF, 4> CornersOf(const TRect& r);
    TWarpState State() const;
    // Goes back or forward to `state` by the road of a drag, or of a Reset where the state
    // has no layout.
    void Restore(const TWarpState& state);
    // The source ellipse laid out in `r`.
    void LayOut(const TRect& r);
    void DropLayout();
    // Every change of the corners, by the pointer, the keys or the history: assistive tools
    // told of the corners moved, but for the one a drag holds, the picture repainted.
    void SetCorners(const std::array<TGPPointF, 4>& corners);
    void MoveCorner(int i, const TGPPointF& at);
    // The drag's change recorded for Undo, and assistive tools told where its corner is; a
    // drag released says its corner's name and place if it moved, and one cancelled (Esc)
    // puts its corner back and says so.
    void EndDrag();
    void ReleaseDrag();
    void CancelDrag();
    // Ends the drag and records it; the corner it held.
    int StopDrag();
    // The corner the keyboard moves, and the panel given the keyboard as a click gives it.
    void Select(int i);
    void ShowSelection();
    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: whether `Key` was one, taken.
    bool UndoKey(WORD& Key, TShiftState Shift);
    // The panel's and its corners' names, for assistive tools.
    void NameForAssistiveTools();
    // Tells assistive tools where corner i is, as a change of its value, or as an
    // announcement of its name and place; and that Reset puts the corners back.
    void ShowCorner(int i);
    void SayCorner(int i);
    void SayCornersBack();
    // The handle's square about corner i, and where assistive tools say the corner is: its
    // place, and whether that is outside the panel.
    TRect HandleBounds(int i) const;
    String Place(const TGPPointF& corner) const;

    // Upper-left, upper-right, lower-left, lower-right.
    std::array<TGPPointF, 4> PtsF{};
    int PointsNo;
    std::unique_ptr<TGPGraphicsPath> SrcPath;
    // The rectangle SrcPath was laid out in.
    TRect LayoutRect;
    int GrabSize;
    // The corner that the arrow keys move, and that a press on its handle selects: 0 to 3.
    int SelectedNo = 0;
    // Where the drag began, which Esc goes back to and Undo takes the drag back to.
    TWarpState DragStart;
    TWarpHistory History;
    // Whether the corners have been set or the shape dropped since the panel was made: until
    // then the layout is the first, made for the size the window is shown at.
    bool Touched = false;
    // Every paint reads the texture file; a change to it asks for one.
    TFileWatch TextureWatch;
};

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(TComponent* Owner);

    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void Button1Click(TObject* Sender);

    TButton* Button1;

private:
    TMyPanel* MyPanel = nullptr;
};

extern TForm1* Form1;
