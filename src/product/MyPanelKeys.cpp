#include "Unit1.h"

#include <optional>

namespace {

// Pixels a corner moves a press of an arrow key with Shift held: ten, as editors move a
// selection, so that a corner crosses the panel in tens of presses rather than hundreds.
constexpr int shiftStep = 10;

} // namespace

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
    const int step = Shift.Contains(ssShift) ? shiftStep : 1;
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
