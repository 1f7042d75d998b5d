#pragma once

#include "banks/model/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// A bank folder's optional "mapa.json": the instrument to select when the
// bank arrives in place of a different one. Returns its "porDefecto" text,
// or the empty text when the file is missing, unreadable, not a JSON object
// or has no such string.
juce::String readDefaultInstrumentName (const juce::File& bankFolder);

// The selection after the map: the last instrument named exactly `name`,
// else `selection` unchanged (also when name is empty).
int applyDefaultInstrument (const std::vector<PresetEntry>& presets, const juce::String& name, int selection);
} // namespace quenvar
