/*
 * Tests readMidiTimeline, which turns the bytes of a MIDI file into a timeline of note events
 * placed at sample positions (at 48 kHz here), plus a list of MidiReadNote entries saying what
 * damage it read past and where. The helpers reduce a timeline to key, on/off and sample triples
 * and a note list to its kinds, so whole results compare with one EXPECT_EQ. One table drives
 * every DamagedMidi case through the same checks. The tests after it look closer at chunk offsets,
 * a file truncated mid-track and type-2 files whose patterns play one after another, each with its
 * own tempo.
 */
#include "midifile/MidiTimeline.h"
#include "support/DamagedMidi.h"
#include "support/MidiFileWriter.h"

#include <gtest/gtest.h>

using namespace quenvar::render;
using namespace quenvar::test;

namespace
{
constexpr double rate = 48000.0;

// One timeline event as the tests compare it. The equality operator lets vectors of these go
// straight into EXPECT_EQ, and the stream operator below lets a failure print them.
struct Played
{
    int key;
    bool on;
    int64_t sample;
    bool operator== (const Played& other) const { return key == other.key && on == other.on && sample == other.sample; }
};

std::ostream& operator<< (std::ostream& out, const Played& p)
{
    return out << (p.on ? "on " : "off ") << p.key << " at " << p.sample;
}

// What every playable damaged file plays: key 60 from 0.5 s, key 64 from 1.0 s.
const std::vector<Played> twoNotes {
    { 60, true, 24000 },
    { 60, false, 48000 },
    { 64, true, 48000 },
    { 64, false, 72000 },
};

// Keeps only key, on/off and sample position, in timeline order, so events are compared by when
// and what they play.
std::vector<Played> played (const MidiTimeline& timeline)
{
    std::vector<Played> result;
    for (const auto& event : timeline.events)
        result.push_back ({ event.message.getNoteNumber(), event.message.isNoteOn(), event.samplePosition });
    return result;
}

std::vector<MidiReadNoteKind> kinds (const std::vector<MidiReadNote>& notes)
{
    std::vector<MidiReadNoteKind> result;
    for (const auto& note : notes)
        result.push_back (note.kind);
    return result;
}

// One row of the table. An empty notes vector means the reader must report nothing. A track of -1
// skips the track check.
struct Expected
{
    DamagedMidi file;
    bool plays;
    std::vector<MidiReadNoteKind> notes;
    int track = -1; // the track the first note names, when it names one
};
} // namespace

TEST (MidiFileReader, PlaysWhatPeersPlayOfDamagedFilesAndSaysWhatItPutRight)
{
    using K = MidiReadNoteKind;
    // Every row that plays must give the same two notes, so a repair may not move or drop any
    // event. The last two rows must fail to read at all.
    const Expected table[] = {
        { DamagedMidi::wellFormed, true, {} },
        { DamagedMidi::unknownChunk, true, { K::skippedChunk, K::skippedChunk } },
        { DamagedMidi::typeTwo, true, { K::typeTwoInSequence } },
        { DamagedMidi::typeZeroTwoTracks, true, { K::typeZeroManyTracks } },
        { DamagedMidi::lastTrackOneLong, true, { K::trackPastEndOfFile }, 1 },
        { DamagedMidi::middleTrackOneShort, true, { K::trackLongerThanStated }, 0 },
        { DamagedMidi::lastTrackOneShort, true, { K::trackLongerThanStated }, 1 },
        { DamagedMidi::notMidi, false, {} },
        { DamagedMidi::empty, false, {} },
    };

    for (const auto& row : table)
    {
        const auto bytes = damagedMidiBytes (row.file);
        MidiTimeline timeline;
        std::vector<MidiReadNote> notes;
        const bool read = readMidiTimeline (bytes.getData(), bytes.getSize(), rate, timeline, notes);
        // Names the case in any failure from the checks below, since they all run inside one loop.
        SCOPED_TRACE (damagedMidiCases()[(size_t) row.file].name);

        ASSERT_EQ (read, row.plays);
        EXPECT_EQ (kinds (notes), row.notes);
        if (row.track >= 0 && ! notes.empty())
        {
            EXPECT_EQ (notes.front().track, row.track);
        }
        if (row.plays)
        {
            EXPECT_EQ (played (timeline), twoNotes);
            // 72000 samples is 1.5 s at 48 kHz, the note-off of key 64, so the length ends at the
            // last event.
            EXPECT_EQ (timeline.lengthInSamples, 72000);
        }
    }
}

TEST (MidiFileReader, SkippedChunksAreReportedWhereTheyStart)
{
    const auto bytes = damagedMidiBytes (DamagedMidi::unknownChunk);
    const auto* data = static_cast<const char*> (bytes.getData());
    MidiTimeline timeline;
    std::vector<MidiReadNote> notes;
    ASSERT_TRUE (readMidiTimeline (bytes.getData(), bytes.getSize(), rate, timeline, notes));
    ASSERT_EQ (notes.size(), 2u);
    // Each offset must point at the first byte of the skipped chunk's four-character ID, not at
    // its length or body.
    EXPECT_EQ (juce::String (data + notes[0].offset, 4), "XFIH");
    EXPECT_EQ (juce::String (data + notes[1].offset, 4), "XFkd");
}

TEST (MidiFileReader, ATrackCutShortByTheEndOfTheFileKeepsTheEventsItHolds)
{
    // The second track loses its note-off and end event: its note-on still
    // plays, and nothing is read from beyond the file.
    auto bytes = damagedMidiBytes (DamagedMidi::wellFormed);
    // Cutting the last 7 bytes leaves the track's stated length running past the end of the data,
    // which the reader reports as trackPastEndOfFile.
    bytes.setSize (bytes.getSize() - 7);
    MidiTimeline timeline;
    std::vector<MidiReadNote> notes;
    ASSERT_TRUE (readMidiTimeline (bytes.getData(), bytes.getSize(), rate, timeline, notes));
    EXPECT_EQ (kinds (notes), std::vector<MidiReadNoteKind> { MidiReadNoteKind::trackPastEndOfFile });
    // Only the first three events of twoNotes survive: key 64's note-on and nothing after it.
    EXPECT_EQ (played (timeline), std::vector<Played> (twoNotes.begin(), twoNotes.begin() + 3));
}

TEST (MidiFileReader, TypeTwoPatternsKeepTheirOwnTempoChanges)
{
    // The second pattern slows to 60 bpm at its own start, one second in:
    // its note of one beat lasts a second, while the first pattern's note
    // keeps 120 bpm.
    MidiFileWriter midi (480);
    const int first = midi.addTrack();
    const int second = midi.addTrack();
    // At 480 ticks a beat, 500000 µs a beat is 120 bpm. Ticks 480 to 960 are then 0.5 s to 1.0 s,
    // or samples 24000 to 48000.
    midi.tempo (first, 0, 500000);
    midi.note (first, 480, 960, 1, 60);
    // The second pattern starts where the first ends, at 48000. At 1000000 µs a beat, its 480
    // ticks last 1 s, so its note-off falls at 96000, not 72000.
    midi.tempo (second, 0, 1000000);
    midi.note (second, 0, 480, 1, 64);
    const auto bytes = midi.toBytes (2);

    MidiTimeline timeline;
    std::vector<MidiReadNote> notes;
    ASSERT_TRUE (readMidiTimeline (bytes.getData(), bytes.getSize(), rate, timeline, notes));
    ASSERT_EQ (notes.size(), 1u);
    // A single note with count 2 covers both patterns, rather than one note for each.
    EXPECT_EQ (notes[0].count, 2u);
    const std::vector<Played> expected { { 60, true, 24000 }, { 60, false, 48000 }, { 64, true, 48000 }, { 64, false, 96000 } };
    EXPECT_EQ (played (timeline), expected);
}
