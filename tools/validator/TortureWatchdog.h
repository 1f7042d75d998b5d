#pragma once

#include "TorturePlayer.h"

#include <atomic>
#include <vector>

namespace quenvar::validate
{
// Ends the process with a message when a torture phase hangs: an audio
// thread that renders no block, or a message thread that makes no step, for
// a generous while, or a phase that overruns its time by far. A hang never
// reports itself; this says where it was and with which seed.
class TortureWatchdog : public juce::Thread
{
public:
    TortureWatchdog (juce::String phase, juce::int64 seed, double phaseSeconds, std::vector<const TorturePlayer*> players);
    ~TortureWatchdog() override;

    // The message thread's sign of life, once per step.
    void messageThreadStepped() noexcept { ++messageSteps; }

    void run() override;

    static constexpr double stallSeconds = 60.0;

private:
    [[noreturn]] void fail (const juce::String& why) const;

    const juce::String phase;
    const juce::int64 seed;
    const double limitSeconds;
    const std::vector<const TorturePlayer*> players;
    std::atomic<juce::int64> messageSteps { 0 };
};
} // namespace quenvar::validate
