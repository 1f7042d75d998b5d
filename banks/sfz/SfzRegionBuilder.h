#pragma once

#include "banks/sfz/SfzOpcodes.h"
#include "banks/model/SfzRegionDef.h"
#include "banks/sfz/SfzSamplePaths.h"
#include "banks/sfz/SfzSharedExtras.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace quenvar
{
// Third stage of the SFZ reader: turns the opcodes that apply to one region into
// a definition, or nothing when the region is not played: release-triggered
// regions, later members of a sequence or random set, regions without a
// usable sample, and empty key or velocity ranges.
//
// noteOffset is added to every key the region gives; sample paths are
// resolved through samplePaths (relative to the folder of the main .sfz
// file), and the extras come from sharedExtras, one per tokenizer run.
std::optional<SfzRegionDef> buildSfzRegion (const sfz::RegionOpcodes& opcodes,
                                            int64_t noteOffset,
                                            SfzSamplePaths& samplePaths,
                                            SfzSharedExtras& sharedExtras);
} // namespace quenvar
