#pragma once

#include "SfzOpcodes.h"
#include "SfzRegionExtras.h"

namespace quenvar
{
// Reads the opcodes the voice pool will act on into plain data: region
// conditions, amplitude and pitch shaping, choke groups, polyphony and the
// filter. Keys may be note names; noteOffset is added to every key given.
// Values out of an opcode's range are held inside it. When looked is given,
// every opcode read (amp_velcurve_N aside) is added to it: the extras
// depend on those values, the curve points and noteOffset and nothing else.
SfzRegionExtras buildSfzExtras (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, sfz::OpcodeSet* looked = nullptr);
} // namespace quenvar
