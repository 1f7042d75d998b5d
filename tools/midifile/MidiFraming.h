#pragma once

#include "MidiReadNote.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar::render
{
// Rewrites a damaged standard MIDI file as a clean one that juce::MidiFile
// reads: the header chunk, then every track chunk found, each with its true
// length. On the way it skips chunks that are not tracks, reads a track
// whose stated length runs past the end of the file up to the end, follows
// a track whose stated length falls short of its events to its end event
// (FluidSynth likewise reads on through the event the stated length cuts), and makes a type 0 file of
// several tracks type 1. A type 2 file stays type 2. Each repair is added to
// `notes`. False when the bytes hold no header or no track at all.
bool rewriteMidiFraming (const uint8_t* data, size_t size, juce::MemoryBlock& clean, std::vector<MidiReadNote>& notes);
} // namespace quenvar::render
