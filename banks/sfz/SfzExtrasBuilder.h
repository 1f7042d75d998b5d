#pragma once

#include "banks/sfz/SfzOpcodes.h"
#include "banks/model/SfzRegionExtras.h"

namespace quenvar
{
// Reads what an SFZ region says beyond the fields of Region into plain data
// (see SfzRegionExtras): region conditions, amplitude and pitch shaping,
// choke groups, polyphony, the filter and its envelopes. Keys may be note
// names; noteOffset is added to every key given. Values out of an opcode's
// bounds are held inside them, and an opcode not given has its default
// (see opcodeRows). When looked is given,
// every opcode read (amp_velcurve_N aside) is added to it: the extras
// depend on those values, the curve points and noteOffset and nothing else.
SfzRegionExtras buildSfzExtras (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, sfz::OpcodeSet* looked = nullptr);
} // namespace quenvar
