#include "Unit1.h"

#include "ui_Unit1.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"

#include <cmath>

TForm1* Form1 = nullptr;

TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , PointsNo(-1)
    , SrcPath(nullptr)
    , GrabSize(3)
{
    SetAccessibleText(u"透視変形の楕円",
                      u"四隅のハンドルをマウスでドラッグすると、テクスチャで塗った楕円が透視変形します。"
                      u"「リセット」で元の楕円に戻ります。");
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
    const TGPImage image(ExtractFilePath(Application->ExeName()) + u"502.gif");

    if (!SrcPath) {
        const TRect r = InitialLayout(Width(), Height());
        PtsF = {{{float(r.Left), float(r.Top)},
                 {float(r.Right), float(r.Top)},
                 {float(r.Left), float(r.Bottom)},
                 {float(r.Right), float(r.Bottom)}}};
        SrcPath = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
        SrcPath->AddEllipse(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }

    // The source ellipse stays unwarped: every paint warps a fresh copy onto the corners.
    const std::unique_ptr<TGPGraphicsPath> path = SrcPath->Clone();
    TGPRectF srcRect;
    path->GetBounds(&srcRect);
    path->Warp(PtsF.data(), 4, srcRect, WarpModePerspective, 0.25f);

    TGPGraphics graphics(Canvas()->Handle());
    const TGPTextureBrush brush(&image, WrapModeTile);
    graphics.FillPath(&brush, path.get());

    TGPPen pen(0xFF000000, 1.0f, UnitWorld);
    graphics.DrawLine(&pen, PtsF[0].X, PtsF[0].Y, PtsF[1].X, PtsF[1].Y);
    graphics.DrawLine(&pen, PtsF[1].X, PtsF[1].Y, PtsF[3].X, PtsF[3].Y);
    graphics.DrawLine(&pen, PtsF[3].X, PtsF[3].Y, PtsF[2].X, PtsF[2].Y);
    graphics.DrawLine(&pen, PtsF[2].X, PtsF[2].Y, PtsF[0].X, PtsF[0].Y);

    pen.SetWidth(2.0f);
    for (const TGPPointF& corner : PtsF)
        graphics.DrawRectangle(&pen, corner.X - float(GrabSize), corner.Y - float(GrabSize), float(2 * GrabSize),
                               float(2 * GrabSize));
}

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner)
{
    LoadDesign<Ui::TForm1>();
    Button1 = FindComponent<TButton>("Button1");
}

void TForm1::FormCreate(TObject*)
{
    SetCaption(u"GDI+ Warp  マウス操作による領域設定");
    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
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
