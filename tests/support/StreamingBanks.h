#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Banks whose recordings are long enough to stream in many chunks, at
// 48 kHz, each sound different in every frame (two sines of unrelated
// pitch per channel), so a frame read from the wrong place shows.

// An SFZ folder: "strings.sfz" with a stereo recording played whole on key
// 60, from frame 777 on key 64 and looped (frames 10000..60000) on key 67,
// and a mono recording on key 72. `seconds` long.
juce::File writeStreamingSfzBank (const juce::File& folder, double seconds = 3.0);

// A SoundFont with one preset: a stereo pair on keys 0..63, a mono looped
// sample on keys 64..127.
juce::File writeStreamingSoundFont (const juce::File& file, double seconds = 3.0);

// A mono WAV of `seconds` holding a sine of `hz` at half of full scale.
void writeToneFile (const juce::File& file, double hz, double seconds);
} // namespace quenvar::test
