#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

// Reads a type 0 or 1 file, following its tempo changes. Returns false with
// a one-line English message when the file cannot be read or is not MIDI.
bool readMidiTimeline (const juce::File& file, double sampleRate, MidiTimeline& timeline, juce::String& error);
} // namespace quenvar::render
