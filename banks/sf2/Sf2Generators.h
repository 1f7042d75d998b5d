#pragma once

#include "banks/model/RegionSynthesis.h"
#include "banks/sf2/Sf2Regions.h"

namespace quenvar
{
// A generator's value as the SoundFont standard sums it: the instrument
// zone's own amount, else its global zone's, else the standard's default;
// plus, for generators a preset may set, the preset zone's own amount, else
// the preset global zone's; the sum clamped to the generator's range.
// Only for the generators RegionSynthesis carries, the volume envelope's
// and scale tuning.
int summedGenerator (const ZoneLevels& levels, int generator);

// 2 to the power cents / 1200, as std::exp2 gives it.
double twoToTheCents (int cents);

// The synthesis data of one region, in model units. Its modulators are left
// as source ranges for the reader to resolve.
RegionSynthesis readSynthesis (const ZoneLevels& levels);
} // namespace quenvar
