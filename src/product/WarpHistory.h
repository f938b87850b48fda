// What Undo and Redo take back and bring again: the finished changes of the warp's corners.
// A small history of corner sets rather than Qt's undo stack, which the product could reach
// only through a class library wrapper of its commands, for a state of four corners.
#pragma once

#include "classlib/Types.h"
#include "drawing/GdiplusTypes.h"

#include <array>
#include <optional>
#include <vector>

// The corners, on the source ellipse laid out in `layout`; no layout once Reset has dropped
// the shape, for the next paint to lay it out afresh.
struct TWarpState {
    std::optional<TRect> layout;
    std::array<TGPPointF, 4> corners{};
    friend bool operator==(const TWarpState&, const TWarpState&) = default;
};

class TWarpHistory {
public:
    // No run: a change that joins no other.
    static constexpr int noRun = -1;

    // A finished change from `before` to `after`, which drops what could be redone; one of
    // the run `run` just after another of it joins that one. A change to the same state is
    // none.
    void Record(const TWarpState& before, const TWarpState& after, int run = noRun);
    // The next change starts a step of its own.
    void EndRun() { openRun = noRun; }
    // The state to go back to, or forward to; none when there is nothing to undo or redo.
    std::optional<TWarpState> Undo();
    std::optional<TWarpState> Redo();

private:
    struct Step {
        TWarpState before;
        TWarpState after;
    };
    std::vector<Step> done;
    std::vector<Step> undone;
    int openRun = noRun;
};
