/*
 * Runs a background thread that, every 250 ms until it is stopped, compares each watched player's
 * block count and the message thread's step counter with the values it last saw. When one of them
 * has not moved for stallSeconds, or when the whole phase outlasts limitSeconds, it ends the
 * process through fail. The message thread must call messageThreadStepped once per step. The
 * players are only read, through getBlocks and describeProgress.
 */
#include "TortureWatchdog.h"

#include <cstdlib>
#include <iostream>

namespace quenvar::validate
{
TortureWatchdog::TortureWatchdog (juce::String phaseName, juce::int64 runSeed, double phaseSeconds, std::vector<const TorturePlayer*> watched) :
    juce::Thread ("velmora-validate watchdog"),
    phase (std::move (phaseName)),
    seed (runSeed),
    limitSeconds (phaseSeconds + 2.0 * stallSeconds),
    players (std::move (watched))
{
}

TortureWatchdog::~TortureWatchdog()
{
    // stopThread signals the wait in run, so the loop ends at its next check; up to 5 s are
    // allowed for that.
    stopThread (5000);
}

void TortureWatchdog::run()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::vector<juce::int64> lastBlocks (players.size(), -1);
    // Every player's stall clock starts at the moment the thread starts.
    std::vector<double> lastChange (players.size(), start);
    juce::int64 lastSteps = -1;
    double lastStep = start;

    // wait returns true once stopThread signals the thread, which ends the watch; otherwise it
    // times out after 250 ms and the checks run.
    while (! wait (250))
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        for (size_t i = 0; i < players.size(); ++i)
        {
            const auto blocks = players[i]->getBlocks();
            if (blocks != lastBlocks[i])
            {
                lastBlocks[i] = blocks;
                lastChange[i] = now;
            }
            else if (now - lastChange[i] > stallSeconds * 1000.0)
                fail ("the audio thread of instance " + juce::String ((int) i + 1) + " made no progress for "
                      + juce::String (stallSeconds) + " s (" + players[i]->describeProgress() + ")");
        }

        const auto steps = messageSteps.load();
        if (steps != lastSteps)
        {
            lastSteps = steps;
            lastStep = now;
        }
        else if (now - lastStep > stallSeconds * 1000.0)
            fail ("the message thread made no step for " + juce::String (stallSeconds) + " s");

        if (now - start > limitSeconds * 1000.0)
            fail ("the phase overran its time by more than " + juce::String (2.0 * stallSeconds) + " s");
    }
}

void TortureWatchdog::fail (const juce::String& why) const
{
    std::cout << "[FAIL] torture watchdog, " << phase << ": " << why << "; replay with --torture-seed " << seed << std::endl;
    // _Exit ends the process at once, without exit handlers or destructors, so a hung thread
    // cannot hold up the exit; endl has already flushed the message.
    std::_Exit (1);
}
} // namespace quenvar::validate
