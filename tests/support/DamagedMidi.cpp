/*
 * Builds standard MIDI files with specific faults, for tests of how a MIDI reader tolerates them.
 * A well-formed type 1 file from MidiFileWriter is the base, and each damaged kind is made from
 * it. withChunkAt splices a foreign chunk in at a byte offset. withTrackLengthChanged walks the
 * chunks and rewrites one track's big-endian length. damagedMidiCases pairs each kind with a name
 * for parameterised tests.
 */
#include "DamagedMidi.h"

#include "MidiFileWriter.h"

#include <cstring>

namespace quenvar::test
{
namespace
{
// The MThd header chunk: a 4-byte id, a 4-byte length and 6 bytes of data, 14 in all.
constexpr size_t headerChunkSize = 14;

// Reads a 32-bit big-endian length, the byte order of MIDI chunk headers.
uint32_t lengthAt (const uint8_t* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// Tempo and key 60 in the first track, key 64 in the second.
MidiFileWriter twoNotes (bool secondAtItsOwnStart)
{
    // At 480 ticks per quarter and a tempo of 500000 µs per quarter (120 bpm), 480 ticks is 0.5 s.
    // Key 60 therefore spans 0.5–1.0 s and key 64 spans 1.0–1.5 s.
    MidiFileWriter midi (480);
    const int first = midi.addTrack();
    const int second = midi.addTrack();
    midi.tempo (first, 0, 500000);
    midi.note (first, 480, 960, 1, 60);
    // In a type 2 file each pattern has its own timeline, so the second note starts at tick 0 of
    // its own track.
    if (secondAtItsOwnStart)
        midi.note (second, 0, 480, 1, 64);
    else
        midi.note (second, 960, 1440, 1, 64);
    return midi;
}
} // namespace

const std::vector<DamagedMidiCase>& damagedMidiCases()
{
    static const std::vector<DamagedMidiCase> cases {
        { DamagedMidi::wellFormed, "well-formed" },
        { DamagedMidi::unknownChunk, "unknown-chunk" },
        { DamagedMidi::typeTwo, "type-2" },
        { DamagedMidi::typeZeroTwoTracks, "type-0-two-tracks" },
        { DamagedMidi::lastTrackOneLong, "last-track-one-long" },
        { DamagedMidi::middleTrackOneShort, "middle-track-one-short" },
        { DamagedMidi::lastTrackOneShort, "last-track-one-short" },
        { DamagedMidi::notMidi, "not-midi" },
        { DamagedMidi::empty, "empty" },
    };
    return cases;
}

juce::MemoryBlock damagedMidiBytes (DamagedMidi kind)
{
    const auto type1 = twoNotes (false).toBytes (1);
    switch (kind)
    {
        case DamagedMidi::wellFormed:
            return type1;
        case DamagedMidi::unknownChunk:
        {
            // Between the tracks first, so that the offset of the first
            // track's end is still where the writer put it.
            const auto firstTrackEnd = headerChunkSize + 8 + lengthAt (static_cast<const uint8_t*> (type1.getData()) + headerChunkSize + 4);
            return withChunkAt (withChunkAt (type1, firstTrackEnd, "XFkd", 7), headerChunkSize, "XFIH", 5);
        }
        case DamagedMidi::typeTwo:
            return twoNotes (true).toBytes (2);
        case DamagedMidi::typeZeroTwoTracks:
            return twoNotes (false).toBytes (0);
        case DamagedMidi::lastTrackOneLong:
            return withTrackLengthChanged (type1, 1, 1);
        case DamagedMidi::middleTrackOneShort:
            return withTrackLengthChanged (type1, 0, -1);
        case DamagedMidi::lastTrackOneShort:
            return withTrackLengthChanged (type1, 1, -1);
        case DamagedMidi::notMidi:
            // Text that is not a MIDI file, 23 bytes long.
            return juce::MemoryBlock ("this is not a MIDI file\n", 23);
        case DamagedMidi::empty:
            break;
    }
    // DamagedMidi::empty falls through to here, returning a block of zero bytes.
    return {};
}

juce::MemoryBlock withChunkAt (const juce::MemoryBlock& bytes, size_t offset, const char* id, size_t payload)
{
    juce::MemoryOutputStream chunk;
    chunk.write (id, 4);
    chunk.writeIntBigEndian ((int) payload);
    for (size_t i = 0; i < payload; ++i)
        chunk.writeByte ((char) (0x80 + i)); // bytes no event reader would take as a chunk

    juce::MemoryBlock result (bytes);
    result.insert (chunk.getData(), chunk.getDataSize(), offset);
    return result;
}

juce::MemoryBlock withTrackLengthChanged (const juce::MemoryBlock& bytes, int track, int delta)
{
    juce::MemoryBlock result (bytes);
    auto* data = static_cast<uint8_t*> (result.getData());
    size_t pos = headerChunkSize;
    // Steps from chunk to chunk, skipping an 8-byte header plus the stated length each time. The
    // walk stops when fewer than 8 bytes remain, in which case the bytes come back unchanged.
    for (int found = 0; pos + 8 <= result.getSize(); pos += 8 + lengthAt (data + pos + 4))
    {
        // Chunks that are not MTrk are skipped without being counted. `found` counts only track
        // chunks, so track 1 is the second MTrk even with a foreign chunk between.
        if (std::memcmp (data + pos, "MTrk", 4) != 0 || found++ < track)
            continue;
        // The sum is taken in 64 bits and then truncated to 32. A delta of -1 on a length of 0
        // therefore wraps to 0xFFFFFFFF.
        const auto length = (uint32_t) ((int64_t) lengthAt (data + pos + 4) + delta);
        for (int i = 0; i < 4; ++i)
            data[pos + 4 + (size_t) i] = (uint8_t) (length >> (24 - 8 * i));
        break;
    }
    return result;
}
} // namespace quenvar::test
