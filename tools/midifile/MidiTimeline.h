#pragma once

#include "MidiReadNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::render
{
// Every event of every track of a standard MIDI file, merged and stamped
// with its position in samples at the render's rate.
struct TimedEvent
{
    int64_t samplePosition = 0;
    juce::MidiMessage message;
};

struct MidiTimeline
{
    std::vector<TimedEvent> events; // in time order; ties keep file order
    int64_t lengthInSamples = 0;    // position of the last event
};

enum class MidiReadError
{
    none,
    cannotOpen, // the file cannot be read
    notMidi     // empty, or not a standard MIDI file
};

// What becomes of a file's system exclusive messages: one instrument
// playing every channel has no use for them; parts answer the resets.
enum class SysExEvents
{
    dropped,
    kept
};

// Reads a standard MIDI file held in memory, following its tempo changes.
// Types 0 and 1 play their tracks together, type 2 one after another. A file
// juce::MidiFile reads whole is read by it as it is; one it refuses has its
// chunks put right first (see MidiFraming.h), and what was put right, and a
// type 2 file's order, are added to `notes`. False when it is not MIDI.
bool readMidiTimeline (const void* data, size_t size, double sampleRate, MidiTimeline& timeline, std::vector<MidiReadNote>& notes,
                       SysExEvents sysEx = SysExEvents::dropped);

// The same, from a file on disk.
MidiReadError readMidiTimeline (const juce::File& file, double sampleRate, MidiTimeline& timeline, std::vector<MidiReadNote>& notes,
                                SysExEvents sysEx = SysExEvents::dropped);
} // namespace quenvar::render
