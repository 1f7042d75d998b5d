#pragma once

#include "SfzOpcodes.h"
#include "SfzRegionExtras.h"

#include <vector>

namespace quenvar
{
// Reads the opcodes the voice pool will act on into plain data: region
// conditions, amplitude and pitch shaping, choke groups, polyphony and the
// filter. Keys may be note names; noteOffset is added to every key given.
// Values out of an opcode's range are held inside it. When looked is given,
// every opcode read (amp_velcurve_N aside) is appended to it, repeats and
// all: the extras depend on those values, the curve points and noteOffset
// and nothing else.
SfzRegionExtras buildSfzExtras (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, std::vector<sfz::Opcode>* looked = nullptr);
} // namespace quenvar
