#pragma once

#include "banks/sf2/Sf2Chunks.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// The samples of a SoundFont 3 made playable: every sample decoded once into
// 16-bit mono frames (each followed by 46 zero frames, as a SoundFont 2 lays
// them out), and a copy of the sample headers rewritten to point into them
// with loop points made absolute, so the rest of the reader treats the file
// as a SoundFont 2. A sample that cannot be decoded gets an empty window, so
// the zones that use it are left out and the rest of the bank still loads.
struct Sf3Samples
{
    juce::MemoryBlock frames;
    juce::MemoryBlock headers;
};

// Compressed samples (sample type bit 0x10) are Ogg Vorbis streams whose
// header start and end are byte offsets into the sample chunk and whose loop
// points count from the sample's first decoded frame; other samples are
// frames of the sample chunk as in a SoundFont 2.
Sf3Samples decodeSoundFont3Samples (const Sf2Chunks& chunks);
} // namespace quenvar
