#pragma once

#include "banks/sfz/SfzTokenizer.h"

#include <map>
#include <string>

namespace quenvar
{
// How the opcodes of an instrument's regions fare in the player: each
// region counts every opcode in force for it once (whatever header level
// gives it), as honoured or as ignored, so that a bank's honoured share can
// be told and the opcodes the player passes over can be listed.
struct SfzOpcodeUsage
{
    int honoured = 0;
    std::map<std::string, int> ignored; // opcode name -> regions using it

    int ignoredTotal() const;

    // Counts the opcodes in force for one region.
    void count (const SfzHeaderLevels& levels);
};
} // namespace quenvar
