#include "FocusIndicator.h"

#include "Pixel.h"

#include <array>

namespace {

// A square ring of `width` pixels just inside `r`.
void Ring(TCanvas& canvas, const TRect& r, int width, TColor color)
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
    Ring(canvas, outer, focusHalo, clWhite);
    Ring(canvas, {outer.Left + focusHalo, outer.Top + focusHalo, outer.Right - focusHalo, outer.Bottom - focusHalo}, focusLine,
         clBlack);
    const int inner = focusHalo + focusLine;
    Ring(canvas, {outer.Left + inner, outer.Top + inner, outer.Right - inner, outer.Bottom - inner}, focusHalo, clWhite);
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

} // namespace

void PaintFocusIndicator(TCanvas& canvas, const TRect& inside, const TGPPointF& corner)
{
    const int left = inside.Left, top = inside.Top, right = inside.Right, bottom = inside.Bottom;
    const int dx = corner.X < float(left) ? -1 : corner.X >= float(right) ? 1 : 0;
    const int dy = corner.Y < float(top) ? -1 : corner.Y >= float(bottom) ? 1 : 0;
    if (dx == 0 && dy == 0) {
        FocusRing(canvas, int(corner.X), int(corner.Y));
        return;
    }
    // The tip as near the corner as keeps the whole arrow, white and all, inside.
    int low[2] = {0, 0}, high[2] = {0, 0};
    for (const auto& [sx, sy, steps] : ArrowStrokes(dx, dy)) {
        const int reach[2] = {steps * sx, steps * sy};
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], reach[axis]);
            high[axis] = std::max(high[axis], reach[axis]);
        }
    }
    const int edge = focusHalo + focusLine;
    FocusArrow(canvas, ClampToPixel(corner.X, left + focusHalo - low[0], right - edge - high[0]),
               ClampToPixel(corner.Y, top + focusHalo - low[1], bottom - edge - high[1]), dx, dy);
}
