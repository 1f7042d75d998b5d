#include "processor/LectorPreset.h"

#include "banks/SfzInstrumentBuilder.h"

namespace quenvar
{
LectorPreset::LectorPreset (const Selection& selectionToFollow) :
    juce::Thread ("Lector de presets SFZ"), selection (selectionToFollow)
{
}

LectorPreset::~LectorPreset()
{
    stopThread (5000);
}

void LectorPreset::selectionChanged()
{
    notify();
}

void LectorPreset::run()
{
    while (! threadShouldExit())
    {
        buildSelectedInstrument();
        wait (-1);
    }
}

void LectorPreset::buildSelectedInstrument()
{
    const auto bank = selection.getCurrentBank();
    if (bank == nullptr || bank->sfz == nullptr)
        return;

    // Read as unsigned, a negative selection is simply out of range.
    const auto selected = (unsigned int) selection.getSelectedPreset();
    auto& store = *bank->sfz;
    if (selected >= (unsigned int) store.numInstruments() || store.builtList ((int) selected) != nullptr)
        return;

    buildSfzInstrument (store, (int) selected);
}
} // namespace quenvar
