#include "Unit1.h"

#include "ui_Unit1.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

TForm1* Form1 = nullptr;

namespace {

constexpr char16_t panelName[] = u"透視変形の楕円";
constexpr char16_t panelDescription[] = u"四隅のハンドルをマウスでドラッグするか、Tab で角を選んで矢印キーで動かすと、"
                                        u"テクスチャで塗った楕円が透視変形します。「リセット」で元の楕円に戻ります。";
constexpr const char16_t* cornerNames[4] = {u"左上の角", u"右上の角", u"左下の角", u"右下の角"};
constexpr char16_t cornersBack[] = u"四隅を元に戻しました";
constexpr char16_t outsidePanel[] = u"（パネルの外）";

String Number(float value)
{
    const std::string digits = std::to_string(static_cast<long long>(value));
    return String(digits.begin(), digits.end());
}

String Position(const TGPPointF& corner)
{
    return Number(corner.X) + u", " + Number(corner.Y);
}

// The corners on the layout rectangle: upper-left, upper-right, lower-left, lower-right.
std::array<TGPPointF, 4> CornersOf(const TRect& r)
{
    return {{{float(r.Left), float(r.Top)},
             {float(r.Right), float(r.Top)},
             {float(r.Left), float(r.Bottom)},
             {float(r.Right), float(r.Bottom)}}};
}

// A coordinate brought within [low, high] (low alone where high is less), as a whole pixel.
int Within(float value, int low, int high)
{
    return int(std::floor(std::max(double(low), std::min(double(value), double(high)))));
}

// A square ring of `width` pixels just inside `r`.
void Frame(TCanvas& canvas, const TRect& r, int width, TColor color)
{
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + width}, color);
    canvas.FillRect({r.Left, r.Bottom - width, r.Right, r.Bottom}, color);
    canvas.FillRect({r.Left, r.Top + width, r.Left + width, r.Bottom - width}, color);
    canvas.FillRect({r.Right - width, r.Top + width, r.Right, r.Bottom - width}, color);
}

// How the keyboard's place shows: black two pixels thick between white, so that it stands
// out at least 3:1 on any ground (black on white 21:1, and every colour has 3:1 or more
// against black or against white), at every device pixel ratio.
constexpr int focusLine = 2;
constexpr int focusHalo = 1;
// Half the side of the ring about the selected handle: clear of the handle's 2-pixel ring,
// which reaches 4 pixels left of and above its corner and 3 right of and below, by one
// pixel of white.
constexpr int focusReach = 8;
// Pixels along each arm of the arrow that shows where a corner outside the panel lies, and
// steps along its shaft: a shaft longer than the head, so that even pointing into a corner
// of the panel it reads as an arrow, not as a grip.
constexpr int arrowArm = 12;
constexpr int arrowShaft = 20;

void FocusRing(TCanvas& canvas, int x, int y)
{
    const TRect outer{x - focusReach, y - focusReach, x + focusReach, y + focusReach};
    Frame(canvas, outer, focusHalo, clWhite);
    Frame(canvas, {outer.Left + focusHalo, outer.Top + focusHalo, outer.Right - focusHalo, outer.Bottom - focusHalo}, focusLine,
          clBlack);
    const int inner = focusHalo + focusLine;
    Frame(canvas, {outer.Left + inner, outer.Top + inner, outer.Right - inner, outer.Bottom - inner}, focusHalo, clWhite);
}

// One stroke of an arrow: `steps` steps of a pixel along x and y, (sx, sy), back from its tip.
struct ArrowStroke {
    int sx, sy, steps;
};

// The arrow pointing along (dx, dy), each -1, 0 or 1: the two arms of its head, along that
// direction turned 45 degrees each way, and its shaft, straight back.
std::array<ArrowStroke, 3> ArrowStrokes(int dx, int dy)
{
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    return {{{sign(-dx + dy), sign(-dy - dx), arrowArm}, {sign(-dx - dy), sign(-dy + dx), arrowArm}, {-dx, -dy, arrowShaft}}};
}

// The arrow with its tip's block at (x, y): blocks of the line's width, one a step along
// each stroke, black, over white a pixel wider all round.
void FocusArrow(TCanvas& canvas, int x, int y, int dx, int dy)
{
    for (const TColor color : {clWhite, clBlack}) {
        const int grow = color == clWhite ? focusHalo : 0;
        for (const auto& [sx, sy, steps] : ArrowStrokes(dx, dy))
            for (int k = 0; k <= steps; ++k) {
                const int bx = x + k * sx, by = y + k * sy;
                canvas.FillRect({bx - grow, by - grow, bx + focusLine + grow, by + focusLine + grow}, color);
            }
    }
}

// The fill's image, beside the program.
String TextureFileName()
{
    return ExtractFilePath(Application->ExeName()) + u"502.gif";
}

} // namespace

TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , PointsNo(-1)
    , SrcPath(nullptr)
    , GrabSize(3)
    , TextureWatch(TextureFileName(), [this] { Invalidate(); })
{
    SetTabStop(true);
    SetAccessibleText(panelName, panelDescription);
    SetAccessibleItems({std::begin(cornerNames), std::end(cornerNames)});
}

TMyPanel::~TMyPanel()
{
    SrcPath.reset();
}

void TMyPanel::ResetWarp()
{
    EndDrag();
    const TWarpState before = State();
    DropLayout();
    History.Record(before, State());
}

void TMyPanel::DropLayout()
{
    Touched = true;
    SrcPath.reset();
    Invalidate();
    // Where the next paint lays the selected corner, at the panel's size.
    const TGPPointF back = CornersOf(InitialLayout(Width(), Height()))[std::size_t(SelectedNo)];
    Announce(String(cornersBack) + u" " + cornerNames[SelectedNo] + u" " + Place(back));
}

TWarpState TMyPanel::State() const
{
    return SrcPath ? TWarpState{LayoutRect, PtsF} : TWarpState{};
}

void TMyPanel::Restore(const TWarpState& state)
{
    if (!state.layout) {
        DropLayout();
        return;
    }
    LayOut(*state.layout);
    SetCorners(state.corners);
}

void TMyPanel::LayOut(const TRect& r)
{
    LayoutRect = r;
    SrcPath = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
    SrcPath->AddEllipse(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TMyPanel::SetCorners(const std::array<TGPPointF, 4>& corners)
{
    const std::array<TGPPointF, 4> before = PtsF;
    PtsF = corners;
    Touched = true;
    // A drag's corner is told once the drag ends: a screen reader would say every move.
    for (int i = 0; i < 4; ++i)
        if (i != PointsNo && !(PtsF[std::size_t(i)] == before[std::size_t(i)]))
            ShowCorner(i);
    Repaint();
}

void TMyPanel::MoveCorner(int i, const TGPPointF& at)
{
    std::array<TGPPointF, 4> corners = PtsF;
    corners[std::size_t(i)] = at;
    SetCorners(corners);
}

void TMyPanel::EndDrag()
{
    if (PointsNo != -1)
        ShowCorner(StopDrag());
}

void TMyPanel::ReleaseDrag()
{
    if (PointsNo == -1)
        return;
    const int i = StopDrag();
    if (!(PtsF[std::size_t(i)] == DragStart.corners[std::size_t(i)]))
        SayCorner(i);
}

void TMyPanel::CancelDrag()
{
    const int i = PointsNo;
    MoveCorner(i, DragStart.corners[std::size_t(i)]);
    PointsNo = -1;
    SayCorner(i);
}

int TMyPanel::StopDrag()
{
    const int i = PointsNo;
    PointsNo = -1;
    History.Record(DragStart, State());
    return i;
}

void TMyPanel::Select(int i)
{
    SelectedNo = i;
    History.EndRun();
    // A panel that gets the keyboard shows the selection as it enters (DoEnter).
    if (Focused())
        ShowSelection();
    else
        SetFocus();
}

void TMyPanel::ShowSelection()
{
    SetAccessibleFocus(SelectedNo);
    Repaint();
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
            // A second press on a handle ends the drag it takes over from.
            EndDrag();
            DragStart = State();
            PointsNo = i;
            Select(i);
            return;
        }
    }
}

void TMyPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TPanel::MouseMove(Shift, X, Y);
    if (!SrcPath || PointsNo == -1)
        return;
    MoveCorner(PointsNo, {float(X), float(Y)});
}

void TMyPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TPanel::MouseUp(Button, Shift, X, Y);
    ReleaseDrag();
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
    History.EndRun();
    ShowSelection();
}

void TMyPanel::DoExit()
{
    TPanel::DoExit();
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
        Key = 0;
        Select(next);
        return;
    }
    if (Key == VK_ESCAPE) {
        if (PointsNo == -1)
            return;
        Key = 0;
        CancelDrag();
        return;
    }
    if (UndoKey(Key, Shift))
        return;
    const int step = Shift.Contains(ssShift) ? 10 : 1;
    const int dx = Key == VK_LEFT ? -step : Key == VK_RIGHT ? step : 0;
    const int dy = Key == VK_UP ? -step : Key == VK_DOWN ? step : 0;
    if (dx == 0 && dy == 0)
        return;
    Key = 0;
    // A drag holds its corner.
    if (!SrcPath || PointsNo != -1)
        return;
    // As a pointer move to the corner's next whole pixel; presses on one corner, one after
    // another, are one change.
    const TWarpState before = State();
    const TGPPointF& corner = PtsF[std::size_t(SelectedNo)];
    MoveCorner(SelectedNo, {float(double(corner.X) + dx), float(double(corner.Y) + dy)});
    History.Record(before, State(), SelectedNo);
}

bool TMyPanel::UndoKey(WORD& Key, TShiftState Shift)
{
    if ((Key != 'Z' && Key != 'Y') || !Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return false;
    const bool redo = Key == 'Y' || Shift.Contains(ssShift);
    Key = 0;
    // A drag holds the corners until it ends.
    if (PointsNo != -1)
        return true;
    if (const std::optional<TWarpState> state = redo ? History.Redo() : History.Undo())
        Restore(*state);
    return true;
}

void TMyPanel::ShownAtSize()
{
    TPanel::ShownAtSize();
    // A tiling desktop may give the window its size only after a first picture: an untouched
    // first layout is laid out again for the size the window is shown at.
    if (SrcPath && !Touched && !(LayoutRect == InitialLayout(Width(), Height()))) {
        SrcPath.reset();
        Invalidate();
    }
}

void TMyPanel::Resize()
{
    TPanel::Resize();
    // Whether a corner is outside the panel may have changed.
    if (SrcPath)
        for (int i = 0; i < 4; ++i)
            if (i != PointsNo)
                ShowCorner(i);
}

void TMyPanel::ShowCorner(int i)
{
    SetAccessibleValue(i, Place(PtsF[std::size_t(i)]), HandleBounds(i));
}

void TMyPanel::SayCorner(int i)
{
    AnnounceAccessibleValue(i, Place(PtsF[std::size_t(i)]), HandleBounds(i));
}

TRect TMyPanel::HandleBounds(int i) const
{
    const TGPPointF& corner = PtsF[std::size_t(i)];
    // Brought within reach of an int where the corner lies far out.
    const int reach = 1 << 30;
    const int x = Within(corner.X, -reach, reach), y = Within(corner.Y, -reach, reach);
    return {x - GrabSize, y - GrabSize, x + GrabSize, y + GrabSize};
}

String TMyPanel::Place(const TGPPointF& corner) const
{
    // The panel's pixels, bevel and all: a corner on none of them is outside.
    const bool inside = corner.X >= 0 && corner.X < float(Width()) && corner.Y >= 0 && corner.Y < float(Height());
    return Position(corner) + (inside ? u"" : outsidePanel);
}

void TMyPanel::Paint()
{
    TPanel::Paint();
    const TGPImage image(TextureFileName());

    if (!SrcPath) {
        const TRect r = InitialLayout(Width(), Height());
        PtsF = CornersOf(r);
        LayOut(r);
        for (int i = 0; i < 4; ++i)
            ShowCorner(i);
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

    if (Focused())
        PaintFocus();
}

// Which corner the keyboard moves, while the panel has it: a ring about its handle; where
// the corner lies outside the panel, an arrow inside its edge, at the nearest point to the
// corner, pointing at it.
void TMyPanel::PaintFocus()
{
    const TGPPointF& selected = PtsF[std::size_t(SelectedNo)];
    // The panel's pixels inside its bevel.
    const int left = 1, top = 1, right = Width() - 1, bottom = Height() - 1;
    const int dx = selected.X < float(left) ? -1 : selected.X >= float(right) ? 1 : 0;
    const int dy = selected.Y < float(top) ? -1 : selected.Y >= float(bottom) ? 1 : 0;
    if (dx == 0 && dy == 0) {
        FocusRing(*Canvas(), int(selected.X), int(selected.Y));
        return;
    }
    // The tip as near the corner as keeps the whole arrow, white and all, inside the bevel.
    int low[2] = {0, 0}, high[2] = {0, 0};
    for (const auto& [sx, sy, steps] : ArrowStrokes(dx, dy)) {
        const int reach[2] = {steps * sx, steps * sy};
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], reach[axis]);
            high[axis] = std::max(high[axis], reach[axis]);
        }
    }
    const int edge = focusHalo + focusLine;
    FocusArrow(*Canvas(), Within(selected.X, left + focusHalo - low[0], right - edge - high[0]),
               Within(selected.Y, top + focusHalo - low[1], bottom - edge - high[1]), dx, dy);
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
