#pragma once

#include "banks/model/SF2File.h"

#include <juce_core/juce_core.h>

#include <ostream>

namespace quenvar::render
{
// For an SFZ bank, writes after each instrument's line how many of its
// regions' opcodes the player honours, and every opcode it ignores with the
// number of regions using it. bankPath is the file or folder the bank was
// loaded from. Nothing for a SoundFont.
void reportSfzOpcodes (const SF2File& bank, const juce::File& bankPath, size_t instrument, std::ostream& out);
} // namespace quenvar::render
