#pragma once

#include "banks/model/Region.h"
#include "banks/sf2/Sf2Tables.h"

#include <vector>

namespace quenvar
{
// The standard's default modulators that the instrument plays: all of them
// except velocity to attenuation, whose place the voice's velocity curve
// keeps, and velocity to filter cutoff. Banks voice soft notes' brightness
// themselves, for players that leave the cutoff alone as FluidSynth does:
// FluidR3_GM by velocity layers with their own cutoffs, others by
// overriding that default with an amount of 0 in its older form, which the
// newer standard no longer counts as the same modulator. Applying it would
// darken their soft notes a second time. A bank's own velocity to cutoff
// modulator still plays, except in that default's older form (its amount
// switched by velocity), which plays nothing as in FluidSynth. Instrument
// modulators the same as a default one replace it.
const std::vector<Modulator>& defaultModulators();

// One record of a modulator table, as the file states it.
Modulator readModulatorRecord (const uint8_t* record);

// False for what the instrument cannot play and therefore leaves out: linked
// modulators, destinations that are no generator, controllers the standard
// forbids as sources, unknown transforms.
bool isPlayable (const Modulator& modulator);

// The modulators of one region as the standard combines its levels: at each
// level the zone's own replace the same ones of its global zone; the
// instrument level then replaces the same default modulators and adds the
// rest; the preset level's amounts add to the same modulators, the rest are
// appended.
std::vector<Modulator> combineModulators (const Sf2Tables& tables, const ModulatorSourceRanges& sources);

// Stores the modulator list of every region once in `memory` (regions with
// the same list share it) and points each region's run at it. `memory` must
// not change afterwards.
void storeModulators (const Sf2Tables& tables, std::vector<RegionList>& presetRegions, std::vector<Modulator>& memory);
} // namespace quenvar
