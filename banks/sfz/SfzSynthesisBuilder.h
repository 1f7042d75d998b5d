#pragma once

#include "banks/model/Region.h"

namespace quenvar
{
// Moves what an SFZ region says about its filter, filter envelope and pitch
// envelope (already read into region.sfz) into the synthesis fields the
// voice applies to every format: response, cutoff in absolute cents,
// resonance in centibels, key and velocity tracking, and the modulation
// envelope with its depths. A region without a cutoff keeps the open
// filter, so its filter envelope has nothing to move.
void applySfzSynthesis (Region& region);

// A frequency in hertz as absolute cents (8.176 Hz is 0).
float hertzToAbsoluteCents (double hertz);
} // namespace quenvar
