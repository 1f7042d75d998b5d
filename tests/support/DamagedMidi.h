#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar::test
{
// Standard MIDI files with the faults FluidSynth forgives, and two it does
// not. Every playable one plays the same two notes at 120 bpm: key 60 from
// 0.5 s to 1.0 s, then key 64 from 1.0 s to 1.5 s.
enum class DamagedMidi
{
    wellFormed,          // type 1: a tempo track and one track a note
    unknownChunk,        // chunks that are not tracks, before and between the tracks
    typeTwo,             // type 2: the second pattern's note at its own tick 0
    typeZeroTwoTracks,   // type 0, yet two tracks
    lastTrackOneLong,    // the last track's length one byte past the end of the file
    middleTrackOneShort, // a track's length one byte short of its end event
    lastTrackOneShort,   // the last track's length one byte short of its end event
    notMidi,             // text
    empty                // no bytes at all
};

struct DamagedMidiCase
{
    DamagedMidi kind;
    const char* name; // for a file name or a test's message
};

const std::vector<DamagedMidiCase>& damagedMidiCases();

juce::MemoryBlock damagedMidiBytes (DamagedMidi kind);

// The bytes with a chunk of type `id` and `payload` bytes inserted at byte
// `offset`, which must be where a chunk starts.
juce::MemoryBlock withChunkAt (const juce::MemoryBlock& bytes, size_t offset, const char* id, size_t payload);

// The bytes with the stated length of track `track` (0-based, counting only
// track chunks) changed by `delta`.
juce::MemoryBlock withTrackLengthChanged (const juce::MemoryBlock& bytes, int track, int delta);
} // namespace quenvar::test
