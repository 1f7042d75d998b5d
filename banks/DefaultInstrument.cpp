/*
 * Reads a bank folder's optional default-instrument name and applies it to a preset selection.
 */
#include "banks/DefaultInstrument.h"

namespace quenvar
{
juce::String readDefaultInstrumentName (const juce::File& bankFolder)
{
    const auto mapFile = bankFolder.getChildFile ("mapa.json");
    if (! mapFile.existsAsFile())
        return {};

    const auto parsed = juce::JSON::parse (mapFile.loadFileAsString());
    if (! parsed.isObject())
        return {};

    const auto value = parsed.getProperty ("porDefecto", {});
    return value.isString() ? value.toString() : juce::String();
}

int applyDefaultInstrument (const std::vector<PresetEntry>& presets, const juce::String& name, int selection)
{
    if (name.isEmpty())
        return selection;

    // The scan runs to the end and keeps the last match; the comparison is exact and
    // case-sensitive, and a name found nowhere leaves selection as given.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            selection = (int) i;
    return selection;
}
} // namespace quenvar
