#pragma once

#include "StateShuffler.h"

namespace quenvar::validate
{
// A host's worker that saves and restores the instances' states while they
// play, one StateShuffler step every few dozen milliseconds on an instance
// chosen at random.
class StateThread : public juce::Thread
{
public:
    StateThread (StateShuffler& shuffler, std::vector<juce::AudioProcessor*> instances, juce::int64 seed);
    ~StateThread() override;

    void run() override;

private:
    StateShuffler& shuffler;
    const std::vector<juce::AudioProcessor*> instances;
    juce::Random random;
};
} // namespace quenvar::validate
