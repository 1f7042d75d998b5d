/*
 * Runs StateShuffler steps on a thread of its own, each on an instance chosen at random, 20 to 79
 * ms apart; with no instances the loop ends at once.
 */
#include "StateThread.h"

namespace quenvar::validate
{
StateThread::StateThread (StateShuffler& stateShuffler, std::vector<juce::AudioProcessor*> playing, juce::int64 seed) :
    juce::Thread ("velmora-validate state"),
    shuffler (stateShuffler),
    instances (std::move (playing)),
    random (seed)
{
}

StateThread::~StateThread()
{
    stopThread (20000);
}

void StateThread::run()
{
    while (! threadShouldExit() && ! instances.empty())
    {
        shuffler.step (*instances[(size_t) random.nextInt ((int) instances.size())]);
        wait (20 + random.nextInt (60));
    }
}
} // namespace quenvar::validate
