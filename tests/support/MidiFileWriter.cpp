/*
 * Collects MIDI events per track as message sequences stamped with tick times, and assembles them
 * into a JUCE MidiFile only when bytes are asked for. addTrack must create a track before events
 * can be added to it. Every helper goes through add, and midiFile builds a fresh file on each call
 * from the stored ticks-per-quarter-note and tracks.
 */
#include "MidiFileWriter.h"

namespace quenvar::test
{
MidiFileWriter::MidiFileWriter (int ticks) :
    ticksPerQuarterNote (ticks) {}

int MidiFileWriter::addTrack()
{
    tracks.emplace_back();
    return (int) tracks.size() - 1;
}

void MidiFileWriter::add (int track, int tick, const juce::MidiMessage& message)
{
    // The sequence puts an event after those already at its time.
    juce::MidiMessage timed (message);
    timed.setTimeStamp ((double) tick);
    // at() throws for a track index that addTrack never returned, instead of touching memory past
    // the vector.
    tracks.at ((size_t) track).addEvent (timed);
}

void MidiFileWriter::tempo (int track, int tick, int microsecondsPerQuarterNote)
{
    add (track, tick, juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarterNote));
}

void MidiFileWriter::controller (int track, int tick, int channel, int number, int value)
{
    add (track, tick, juce::MidiMessage::controllerEvent (channel, number, value));
}

void MidiFileWriter::programChange (int track, int tick, int channel, int program)
{
    add (track, tick, juce::MidiMessage::programChange (channel, program));
}

void MidiFileWriter::note (int track, int onTick, int offTick, int channel, int key, int velocity)
{
    add (track, onTick, juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity));
    // When offTick equals onTick, the note-off still follows the note-on, because events sharing a
    // tick keep the order in which they were added.
    add (track, offTick, juce::MidiMessage::noteOff (channel, key));
}

bool MidiFileWriter::writeTo (const juce::File& file, int type) const
{
    // Only types 0 and 1 reach disk, and type 0 needs exactly one track; toBytes skips these
    // checks.
    if ((type != 0 && type != 1) || (type == 0 && tracks.size() != 1))
        return false;

    // FileOutputStream writes at the end of an existing file, so deleting it first keeps old bytes
    // from coming before the new ones.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midiFile().writeTo (out, type);
}

juce::MemoryBlock MidiFileWriter::toBytes (int type) const
{
    juce::MemoryOutputStream out;
    midiFile().writeTo (out, type);
    return out.getMemoryBlock();
}

juce::MidiFile MidiFileWriter::midiFile() const
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);
    for (const auto& track : tracks)
        midi.addTrack (track);
    return midi;
}
} // namespace quenvar::test
