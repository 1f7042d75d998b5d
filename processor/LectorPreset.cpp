#include "LectorPreset.h"

#include "../banks/SfzInstrumentBuilder.h"

namespace quenvar
{
QuenvarAudioProcessor::LectorPreset::LectorPreset (QuenvarAudioProcessor& owner)
    : juce::Thread ("Lector de presets SFZ"), processor (owner)
{
}

QuenvarAudioProcessor::LectorPreset::~LectorPreset()
{
    stopThread (5000);
}

void QuenvarAudioProcessor::LectorPreset::run()
{
    while (! threadShouldExit())
    {
        buildSelectedInstrument();
        wait (pollMilliseconds);
    }
}

void QuenvarAudioProcessor::LectorPreset::buildSelectedInstrument()
{
    std::shared_ptr<SF2File> bank;
    {
        const juce::ScopedLock lock (processor.bankLock);
        bank = processor.currentBank;
    }

    if (bank == nullptr || bank->sfz == nullptr)
        return;

    // Read as unsigned, a negative selection is simply out of range.
    const auto selected = (unsigned int) processor.currentPreset.load();
    auto& store = *bank->sfz;
    if (selected >= (unsigned int) store.numInstruments() || store.builtList ((int) selected) != nullptr)
        return;

    buildSfzInstrument (store, (int) selected);
}
} // namespace quenvar
