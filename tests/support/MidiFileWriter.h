#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::test
{
// Builds small standard MIDI files for tests. Times are in ticks. Events of
// a track that share a tick are written in the order they were added, so a
// test decides whether a program change comes before or after a note.
//
//     MidiFileWriter midi;
//     const int track = midi.addTrack();
//     midi.programChange (track, 192, 1, 48);
//     midi.note (track, 192, 672, 1, 60);
//     midi.writeTo (file, 0);
class MidiFileWriter
{
public:
    explicit MidiFileWriter (int ticksPerQuarterNote = 480);

    // Adds an empty track and returns its index.
    int addTrack();

    void add (int track, int tick, const juce::MidiMessage& message);
    void tempo (int track, int tick, int microsecondsPerQuarterNote);
    void controller (int track, int tick, int channel, int number, int value);
    void programChange (int track, int tick, int channel, int program);
    // A note-on at onTick and its note-off at offTick.
    void note (int track, int onTick, int offTick, int channel, int key, int velocity = 100);

    // Writes a type 0 (exactly one track) or type 1 file, replacing what the
    // file held. False when it cannot be written.
    bool writeTo (const juce::File& file, int type) const;

    // The file's bytes, of any type (0, 1 or 2) and any number of tracks,
    // for tests of how readers cope with files the format frowns on.
    juce::MemoryBlock toBytes (int type) const;

private:
    juce::MidiFile midiFile() const;

    int ticksPerQuarterNote;
    std::vector<juce::MidiMessageSequence> tracks;
};
} // namespace quenvar::test
