#include "Unit1.h"

#include <cmath>

TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , PointsNo(-1)
    , SrcPath(nullptr)
    , GrabSize(3)
    , TextureWatch(TextureFileName(), [this] { Invalidate(); })
{
    SetTabStop(true);
    NameForAssistiveTools();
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
    SayCornersBack();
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

TRect TMyPanel::InitialLayout(int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    const int left = hw / 2, top = hh / 2;
    return {left, top, left + hw, top + hh};
}

std::array<TGPPointF, 4> TMyPanel::CornersOf(const TRect& r)
{
    return {{{float(r.Left), float(r.Top)},
             {float(r.Right), float(r.Top)},
             {float(r.Left), float(r.Bottom)},
             {float(r.Right), float(r.Bottom)}}};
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
