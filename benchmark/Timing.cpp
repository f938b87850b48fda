/*
 * Runs a list of named functions in turn, round after round, and reduces each name's times to one
 * median.
 */
#include "Timing.h"

#include <algorithm>
#include <chrono>

std::map<std::string, double> Interleave(int rounds, const Runs& runs)
{
    using Clock = std::chrono::steady_clock;
    for (const auto& [name, run] : runs)
        run();
    std::map<std::string, std::vector<double>> samples;
    for (int r = 0; r < rounds; ++r)
        for (const auto& [name, run] : runs) {
            const auto start = Clock::now();
            run();
            samples[name].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    std::map<std::string, double> medians;
    for (auto& [name, s] : samples) {
        std::sort(s.begin(), s.end());
        // With 41 samples this is index 20, the middle; an even count gives the upper of the two
        // middle ones.
        medians[name] = s[s.size() / 2];
    }
    return medians;
}
