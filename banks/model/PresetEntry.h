#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// One instrument in a bank's list. The list order is the instrument's index
// everywhere: plug-in programs, the editor's list and the saved state.
struct PresetEntry
{
    juce::String name;
    int bank = 0;
    int program = 0;
};
} // namespace quenvar
