#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace quenvar::validate
{
// What a host does with an instance's state while it plays: saves it, then
// restores what it saved, or a project saved with another bank (which
// swaps the bank in), or now and then damaged bytes. The host's thread
// calls step(); the counts may be read from any thread.
class StateShuffler
{
public:
    StateShuffler (std::vector<juce::MemoryBlock> bankStates, juce::int64 seed);

    void step (juce::AudioProcessor& processor);

    int getSaves() const noexcept { return saves.load(); }
    int getRestores() const noexcept { return restores.load(); }
    int getBankRestores() const noexcept { return bankRestores.load(); }

private:
    const std::vector<juce::MemoryBlock> bankStates;
    juce::Random random;
    std::atomic<int> saves { 0 };
    std::atomic<int> restores { 0 };
    std::atomic<int> bankRestores { 0 };
};
} // namespace quenvar::validate
