#pragma once

#include "banks/model/Region.h"
#include "banks/sf2/Sf2Zones.h"

namespace quenvar
{
// The levels whose generators make one region: the instrument zone that names
// the sample, its instrument's global zone, the preset zone that names the
// instrument and the preset's global zone.
struct ZoneLevels
{
    const GeneratorZone& zone;
    const GeneratorZone& instrumentGlobal;
    const PresetZone& presetZone;
    const GeneratorZone& presetGlobal;
};

// Builds the region of one instrument zone. False when its sample window
// does not lie inside the sample chunk, or when its instrument-level and
// preset-level key or velocity ranges share nothing; the region is then
// dropped.
bool buildRegion (const Sf2Tables& tables, const ZoneLevels& levels, Region& region);

// Seconds of a timecents amount; -32768 means no time at all.
float timecentsToSeconds (int timecents);

// Every region of one preset, in preset zone then instrument bag order.
RegionList buildPresetRegions (const Sf2Tables& tables, const std::vector<BagRange>& instruments, const Sf2Preset& preset);
} // namespace quenvar
