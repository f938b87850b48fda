// Timing by interleaved rounds: every measurement once per round, after a round untimed that
// brings each one's code and data in, so that none is measured alone in a quiet cache, and
// the median of each.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Runs = std::vector<std::pair<std::string, std::function<void()>>>;

// The median time in ms of each run, by name.
std::map<std::string, double> Interleave(int rounds, const Runs& runs);
