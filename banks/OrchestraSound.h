#pragma once

#include "SF2File.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace quenvar
{
// The synthesiser's one sound: which bank plays and which of its instruments
// is selected. Loading a bank replaces the sound; selecting an instrument only
// changes presetIndex.
class OrchestraSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<OrchestraSound>;

    // A sound without a bank: the placeholder the processor holds until the
    // first bank loads. Its notes are silent.
    OrchestraSound() = default;
    OrchestraSound (std::shared_ptr<SF2File> bankToPlay, juce::Synthesiser* owner);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    // A copy of the bank pointer that stays valid for as long as it is held,
    // even if the bank is replaced meanwhile.
    std::shared_ptr<SF2File> currentBank() const;

    std::shared_ptr<SF2File> bank;
    std::atomic<int> presetIndex { 0 };
    juce::Synthesiser* synth = nullptr;
};
} // namespace quenvar
