/*
 * Keeps changes on two stacks: undoing moves a step from done to undone, redoing moves it back,
 * and a new step empties undone.
 */
#include "WarpHistory.h"

void TWarpHistory::Record(const TWarpState& before, const TWarpState& after, int run)
{
    if (run != noRun && run == openRun && !done.empty()) {
        // The step keeps its first `before`, so one undo takes back the whole run.
        done.back().after = after;
        return;
    }
    EndRun();
    if (before == after)
        return;
    done.push_back({before, after});
    undone.clear();
    openRun = run;
}

std::optional<TWarpState> TWarpHistory::Undo()
{
    EndRun();
    if (done.empty())
        return std::nullopt;
    undone.push_back(done.back());
    done.pop_back();
    return undone.back().before;
}

std::optional<TWarpState> TWarpHistory::Redo()
{
    EndRun();
    if (undone.empty())
        return std::nullopt;
    done.push_back(undone.back());
    undone.pop_back();
    return done.back().after;
}
