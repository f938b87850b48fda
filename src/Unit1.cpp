/*
 * Lays out an ellipse with four corners in a panel and lets the pointer drag them. Paint makes the
 * layout whenever SrcPath is null, so ResetWarp only drops the path and asks for a paint. A press
 * picks a corner, moves carry it and a release lets it go; before the first paint, presses and
 * moves change nothing. The form creates the panel in FormCreate, and its button resets it.
 */
#include "Unit1.h"

#include "ui_Unit1.h"

#include <cmath>

TForm1* Form1 = nullptr;

// PointsNo is the index of the held corner, -1 for none.
TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , PointsNo(-1)
    , SrcPath(nullptr)
    , GrabSize(3)
{
}

TMyPanel::~TMyPanel()
{
    SrcPath.reset();
}

void TMyPanel::ResetWarp()
{
    SrcPath.reset();
    Invalidate();
}

// Half the panel's size, a quarter in from the left and top, rounded down: 64 by 48 gives 16, 12,
// 48, 36.
TRect TMyPanel::InitialLayout(int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    const int left = hw / 2, top = hh / 2;
    return {left, top, left + hw, top + hh};
}

void TMyPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TPanel::MouseDown(Button, Shift, X, Y);
    if (!SrcPath)
        return;
    for (int i = 0; i < 4; ++i) {
        // In 64 bits: a corner dragged far outside may sit near the end of the int range.
        const auto left = static_cast<long long>(std::trunc(double(PtsF[i].X) - GrabSize - 1));
        const auto top = static_cast<long long>(std::trunc(double(PtsF[i].Y) - GrabSize - 1));
        // The square is half open: for a corner at 16 and a GrabSize of 3 it takes 12 to 19. The
        // first match wins where corners overlap.
        const long long side = 2 * GrabSize + 2;
        if (left <= X && X < left + side && top <= Y && Y < top + side) {
            PointsNo = i;
            return;
        }
    }
}

void TMyPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TPanel::MouseMove(Shift, X, Y);
    if (!SrcPath || PointsNo == -1)
        return;
    PtsF[PointsNo] = {float(X), float(Y)};
    Repaint();
}

void TMyPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TPanel::MouseUp(Button, Shift, X, Y);
    PointsNo = -1;
}

void TMyPanel::Paint()
{
    TPanel::Paint();
    if (!SrcPath) {
        const TRect r = InitialLayout(Width(), Height());
        PtsF = {{{float(r.Left), float(r.Top)},
                 {float(r.Right), float(r.Top)},
                 {float(r.Left), float(r.Bottom)},
                 {float(r.Right), float(r.Bottom)}}};
        SrcPath = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
        SrcPath->AddEllipse(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
}

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner)
{
    // The design has to be loaded first, since the button is looked up among what it made.
    LoadDesign<Ui::TForm1>();
    Button1 = FindComponent<TButton>("Button1");
}

void TForm1::FormCreate(TObject*)
{
    SetCaption(u"GDI+ Warp  マウス操作による領域設定");
    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
    // Leaves a margin of 5 at the left, right and bottom, and 35 above.
    MyPanel->SetBounds(5, 35, ClientWidth() - 10, ClientHeight() - 40);
    MyPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
    MyPanel->SetColor(clWhite);
    MyPanel->SetParentBackground(false);
    MyPanel->SetDoubleBuffered(true);
}

void TForm1::Button1Click(TObject*)
{
    if (MyPanel)
        MyPanel->ResetWarp();
}
