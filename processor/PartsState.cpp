/*
 * Saves and restores parts mode through a ValueTree. Write rebuilds the Parts child from the
 * instrument each time. Restore clears every part's mute and solo, then applies the saved parts
 * whose channel is in range. Presets are kept by bank, program and name, not by list index, and
 * findSaved maps them back to an index in the current bank.
 */
#include "processor/PartsState.h"

namespace quenvar
{
namespace
{
const juce::Identifier partsModeProperty ("partsMode");
const juce::Identifier partsType ("Parts");
const juce::Identifier partType ("Part");
const juce::Identifier channelProperty ("channel");
const juce::Identifier bankProperty ("bank");
const juce::Identifier programProperty ("program");
const juce::Identifier nameProperty ("name");
const juce::Identifier muteProperty ("mute");
const juce::Identifier soloProperty ("solo");

constexpr int numParts = PartMixer::numParts;

// Index of the first preset the predicate accepts, or -1 when none does or the list is empty.
template <typename Matches>
int firstIndex (const std::vector<PresetEntry>& presets, Matches&& matches)
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (matches (presets[i]))
            return (int) i;
    return -1;
}
} // namespace

void PartsState::write (juce::ValueTree& state, const Instrument& instrument)
{
    // Removing the old child first leaves a single Parts child however often the state is written;
    // an absent child makes this do nothing.
    state.removeChild (state.getChildWithName (partsType), nullptr);
    if (! instrument.isPartsMode())
    {
        state.removeProperty (partsModeProperty, nullptr);
        return;
    }

    state.setProperty (partsModeProperty, true, nullptr);
    juce::ValueTree parts (partsType);
    const auto bank = instrument.getBank();
    for (int channel = 1; channel <= numParts; ++channel)
    {
        juce::ValueTree part (partType);
        part.setProperty (channelProperty, channel, nullptr);
        // With no bank, or an index past the list, the part keeps only channel, mute and solo, and
        // restore then skips its preset. A negative index wraps to a huge size_t and fails the
        // same check.
        const auto index = (size_t) instrument.getPartPreset (channel);
        if (bank != nullptr && index < bank->presets.size())
        {
            const auto& preset = bank->presets[index];
            part.setProperty (bankProperty, preset.bank, nullptr);
            part.setProperty (programProperty, preset.program, nullptr);
            part.setProperty (nameProperty, preset.name, nullptr);
        }
        part.setProperty (muteProperty, instrument.isPartMuted (channel), nullptr);
        part.setProperty (soloProperty, instrument.isPartSolo (channel), nullptr);
        parts.appendChild (part, nullptr);
    }
    state.appendChild (parts, nullptr);
}

void PartsState::restore (const juce::ValueTree& state, Instrument& instrument)
{
    const bool partsMode = (bool) state.getProperty (partsModeProperty, false);
    instrument.setPartsMode (partsMode);
    for (int channel = 1; channel <= numParts; ++channel)
    {
        // Clearing every part first means channels absent from the saved state end unmuted and
        // unsoloed, and so does leaving parts mode.
        instrument.setPartMuted (channel, false);
        instrument.setPartSolo (channel, false);
    }
    if (! partsMode)
        return;

    const auto bank = instrument.getBank();
    for (const auto& part : state.getChildWithName (partsType))
    {
        // A part without a channel reads 0 and is skipped, as is channel 17.
        const int channel = part.getProperty (channelProperty, 0);
        if (channel < 1 || channel > numParts)
            continue;

        instrument.setPartMuted (channel, part.getProperty (muteProperty, false));
        instrument.setPartSolo (channel, part.getProperty (soloProperty, false));
        if (bank == nullptr || ! part.hasProperty (nameProperty))
            continue;

        const int index = findSaved (bank->presets, part.getProperty (bankProperty, 0), part.getProperty (programProperty, 0),
                                     part.getProperty (nameProperty).toString());
        if (index >= 0)
            instrument.selectPartPreset (channel, index);
    }
}

int PartsState::findSaved (const std::vector<PresetEntry>& presets, int bank, int program, const juce::String& name)
{
    // With presets A(0,0) and B(0,1) and a saved (0,1,"A"), the first pass matches nothing and the
    // second finds A by name at index 0. Bank and program alone count only when no preset has the
    // name.
    int index = firstIndex (presets, [&] (const PresetEntry& p)
                            { return p.bank == bank && p.program == program && p.name == name; });
    if (index < 0)
        index = firstIndex (presets, [&] (const PresetEntry& p)
                            { return p.name == name; });
    if (index < 0)
        index = firstIndex (presets, [&] (const PresetEntry& p)
                            { return p.bank == bank && p.program == program; });
    return index;
}
} // namespace quenvar
