/*
 * Turns the MIDI reader's error codes and repair notes into the tool's one-line English messages,
 * each naming the file, track, count or byte offset its case calls for.
 */
#include "MidiReadText.h"

namespace quenvar::render
{
// run calls this only when the read failed; none shares the notMidi text.
juce::String midiReadErrorText (MidiReadError error, const juce::File& file)
{
    switch (error)
    {
        case MidiReadError::cannotOpen:
            return "cannot read MIDI file " + file.getFullPathName();
        case MidiReadError::notMidi:
        case MidiReadError::none:
            break;
    }
    return "not a standard MIDI file: " + file.getFullPathName();
}

juce::String midiReadNoteText (const MidiReadNote& note)
{
    // Tracks are counted from 0 in the notes and shown from 1: track 0 prints as "track 1".
    const auto track = "track " + juce::String (note.track + 1);
    const auto count = juce::String ((juce::int64) note.count);
    const auto offset = juce::String ((juce::int64) note.offset);
    switch (note.kind)
    {
        case MidiReadNoteKind::skippedChunk:
            return "skipped a chunk that is not a track, at byte " + offset;
        case MidiReadNoteKind::typeZeroManyTracks:
            return "a type 0 file with " + count + " tracks; playing them together, as type 1";
        case MidiReadNoteKind::typeTwoInSequence:
            return "a type 2 file; playing its " + count + " tracks one after another";
        case MidiReadNoteKind::trackPastEndOfFile:
            return track + "'s length runs past the end of the file; read it to the end";
        case MidiReadNoteKind::trackLongerThanStated:
            return track + " runs on past its stated length; read it to its end-of-track event";
        case MidiReadNoteKind::trackCountDiffers:
            return "the header names " + count + " tracks; playing the tracks the file holds";
        case MidiReadNoteKind::trailingBytes:
            return "ignored " + count + " bytes at byte " + offset + " that are not a chunk";
    }
    // Reached only by a kind outside the enum's values, giving an empty text.
    return {};
}
} // namespace quenvar::render
