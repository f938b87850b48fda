#include "Unit1.h"

#include "ui_Unit1.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"

#include <cmath>
#include <string>

TForm1* Form1 = nullptr;

namespace {

const String panelName = u"透視変形の楕円";
const String panelDescription = u"四隅のハンドルをマウスでドラッグするか、Tab で角を選んで矢印キーで動かすと、"
                                u"テクスチャで塗った楕円が透視変形します。「リセット」で元の楕円に戻ります。";
const String cornerNames[4] = {u"左上の角", u"右上の角", u"左下の角", u"右下の角"};

String Number(float value)
{
    const std::string digits = std::to_string(static_cast<long long>(value));
    return String(digits.begin(), digits.end());
}

} // namespace

TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , PointsNo(-1)
    , SrcPath(nullptr)
    , GrabSize(3)
{
    SetTabStop(true);
    SetAccessibleText(panelName, panelDescription);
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

void TMyPanel::DoEnter(TFocusCause Cause)
{
    TPanel::DoEnter(Cause);
    // Tab comes to the first corner, Shift+Tab to the last; the window made active again
    // keeps the corner that was selected.
    if (Cause == fcTab)
        SelectedNo = 0;
    else if (Cause == fcBacktab)
        SelectedNo = 3;
    Announce();
    Repaint();
}

void TMyPanel::DoExit()
{
    TPanel::DoExit();
    SetAccessibleText(panelName, panelDescription);
    Repaint();
}

void TMyPanel::KeyDown(WORD& Key, TShiftState Shift)
{
    TPanel::KeyDown(Key, Shift);
    if (Key == VK_TAB) {
        // Tab past the last corner, or Shift+Tab before the first, leaves the panel.
        const int next = SelectedNo + (Shift.Contains(ssShift) ? -1 : 1);
        if (next < 0 || next > 3)
            return;
        SelectedNo = next;
        Key = 0;
        Announce();
        Repaint();
        return;
    }
    const int step = Shift.Contains(ssShift) ? 10 : 1;
    const int dx = Key == VK_LEFT ? -step : Key == VK_RIGHT ? step : 0;
    const int dy = Key == VK_UP ? -step : Key == VK_DOWN ? step : 0;
    if (dx == 0 && dy == 0)
        return;
    Key = 0;
    if (!SrcPath)
        return;
    // As a pointer move to the corner's next whole pixel.
    TGPPointF& corner = PtsF[SelectedNo];
    corner = {float(double(corner.X) + dx), float(double(corner.Y) + dy)};
    Announce();
    Repaint();
}

void TMyPanel::Announce()
{
    if (!Focused())
        return;
    const TGPPointF& corner = PtsF[SelectedNo];
    SetAccessibleText(panelName + u" " + cornerNames[SelectedNo] + u" " + Number(corner.X) + u", " + Number(corner.Y),
                      panelDescription);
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

    // Which corner the keyboard moves, while the panel has it: a dotted square about its
    // handle, clear of the handle's ring. None where the corner lies too far out to show.
    const TGPPointF& selected = PtsF[SelectedNo];
    if (Focused() && std::abs(selected.X) < 1e9f && std::abs(selected.Y) < 1e9f) {
        const int x = int(std::floor(selected.X)), y = int(std::floor(selected.Y)), reach = 2 * GrabSize;
        Canvas()->DrawFocusRect({x - reach, y - reach, x + reach, y + reach});
    }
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
