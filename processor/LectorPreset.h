#pragma once

#include "QuenvarAudioProcessor.h"

namespace quenvar
{
// The background builder of SFZ instruments, thread "Lector de presets SFZ".
// Every 100 ms it looks at the selected instrument of the current bank and,
// if that is an SFZ instrument not built yet, decodes its samples and
// publishes its regions. Nothing wakes it early: selecting an instrument is
// noticed at the next poll.
class QuenvarAudioProcessor::LectorPreset : public juce::Thread
{
public:
    explicit LectorPreset (QuenvarAudioProcessor& owner);
    ~LectorPreset() override;

    void run() override;

    static constexpr int pollMilliseconds = 100;

private:
    // One pass: builds the selected instrument if it needs building. The bank
    // copy keeps the bank alive for the pass, even if a load replaces it
    // meanwhile.
    void buildSelectedInstrument();

    QuenvarAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (LectorPreset)
};
} // namespace quenvar
