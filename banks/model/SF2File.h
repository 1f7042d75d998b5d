#pragma once

#include "banks/model/NoteRules.h"
#include "banks/model/PresetEntry.h"
#include "banks/model/Region.h"
#include "banks/model/SfzInstrumentStore.h"
#include "banks/stream/SampleStream.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace quenvar
{
// One loaded bank, a SoundFont or an SFZ folder, always held by shared
// pointer. Read-only once made, except that an SFZ bank gains built
// instruments over time.
class SF2File
{
public:
    // The region list of one instrument; an empty shared list for an index
    // out of range or an SFZ instrument not built yet. Never blocks, never
    // builds: safe on the audio thread.
    const RegionList& regionsForPreset (int index) const;

    juce::MemoryBlock fileData; // a SoundFont's whole file (a SoundFont 3's decoded samples); regions point into it
    std::vector<std::shared_ptr<SampleStream>> streams; // a streamed SoundFont's recordings; regions point at them
    std::vector<Modulator> modulators; // a SoundFont's modulator lists; regions point into it
    std::vector<PresetEntry> presets; // the instrument list
    std::vector<RegionList> presetRegions; // a SoundFont's regions per instrument
    juce::String path; // the file or folder that was loaded
    std::unique_ptr<SfzInstrumentStore> sfz; // null for a SoundFont
    NoteRules noteRules; // set by the reader: how its format's notes play
};

// The one shared, immutable empty region list.
const RegionList& emptyRegionList();
} // namespace quenvar
