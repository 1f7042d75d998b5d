#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace quenvar::bench
{
struct Timing
{
    double wall = 0.0; // seconds
    double cpu = 0.0;  // seconds of this process's processor time
};

// Medians over `rounds` runs of `work`; `prepare` runs untimed before each.
// On a shared machine the processor time is the steadier figure; the wall
// time is what a user waits.
template <typename Prepare, typename Work>
Timing medianTiming (int rounds, Prepare&& prepare, Work&& work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> walls, cpus;
    for (int round = 0; round < rounds; ++round)
    {
        prepare();
        const auto start = Clock::now();
        const auto cpuStart = std::clock();
        work();
        cpus.push_back ((double) (std::clock() - cpuStart) / CLOCKS_PER_SEC);
        walls.push_back (std::chrono::duration<double> (Clock::now() - start).count());
    }
    std::sort (walls.begin(), walls.end());
    std::sort (cpus.begin(), cpus.end());
    return { walls[walls.size() / 2], cpus[cpus.size() / 2] };
}
} // namespace quenvar::bench
