#pragma once

#include "instrument/Instrument.h"

#include <juce_data_structures/juce_data_structures.h>

namespace quenvar
{
// Parts mode in the saved state: a "partsMode" property and a "Parts" child
// of sixteen "Part" children ("channel", "bank", "program", "name", "mute",
// "solo"). One-instrument mode writes neither, so its state stays as it
// always was.
struct PartsState
{
    // Writes the instrument's parts mode and parts into `state`, or takes
    // them out of it in one-instrument mode.
    static void write (juce::ValueTree& state, const Instrument& instrument);

    // Sets the instrument's mode and parts from `state` (one-instrument mode
    // when it holds none). Each part's instrument is looked for by bank,
    // program and name together; failing that (the bank was edited or its
    // list reordered) by name alone, then by bank and program; failing all
    // three the part keeps its power-on instrument.
    static void restore (const juce::ValueTree& state, Instrument& instrument);

    // The list position of the saved instrument, or -1.
    static int findSaved (const std::vector<PresetEntry>& presets, int bank, int program, const juce::String& name);
};
} // namespace quenvar
