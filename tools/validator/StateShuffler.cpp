#include "StateShuffler.h"

namespace quenvar::validate
{
StateShuffler::StateShuffler (std::vector<juce::MemoryBlock> states, juce::int64 seed) :
    bankStates (std::move (states)),
    random (seed)
{
}

void StateShuffler::step (juce::AudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ++saves;

    const auto pick = random.nextInt (8);
    if (pick < 4 && ! bankStates.empty())
    {
        const auto& state = bankStates[(size_t) random.nextInt ((int) bankStates.size())];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ++bankRestores;
    }
    else if (pick == 4 && saved.getSize() > 8)
    {
        // A project file cut short or scribbled over must be refused or read
        // as far as it makes sense, never taken as a reason to crash.
        auto damaged = saved;
        const auto at = (size_t) random.nextInt ((int) damaged.getSize());
        damaged[at] = (char) random.nextInt (256);
        processor.setStateInformation (damaged.getData(), random.nextBool() ? (int) at : (int) damaged.getSize());
    }
    else
    {
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }
    ++restores;
}
} // namespace quenvar::validate
