#include "MidiFraming.h"

#include "TrackEnd.h"

#include <cstring>

namespace quenvar::render
{
namespace
{
constexpr size_t chunkHeaderSize = 8;
constexpr size_t headerDataSize = 6;
// juce::MidiFile keeps the track count in a signed 16-bit number.
constexpr size_t maxTracks = 32767;

uint32_t bigEndian32 (const uint8_t* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

uint16_t bigEndian16 (const uint8_t* p)
{
    return (uint16_t) ((p[0] << 8) | p[1]);
}

bool isChunkId (const uint8_t* data, size_t size, size_t pos, const char* id)
{
    return pos <= size && size - pos >= chunkHeaderSize && std::memcmp (data + pos, id, 4) == 0;
}

// What the format calls a chunk type: four ASCII characters. Anything else
// where a chunk should start is the middle of something else.
bool looksLikeChunk (const uint8_t* data, size_t size, size_t pos)
{
    if (pos > size || size - pos < chunkHeaderSize)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (data[pos + i] < 0x20 || data[pos + i] > 0x7e)
            return false;
    return true;
}

struct Framing
{
    uint16_t format = 0, declaredTracks = 0, division = 0;
    std::vector<std::pair<size_t, size_t>> tracks; // [start, end) of each track's events
};

// Where the track starting at `start` ends: where its length says, when a
// chunk or the end of the file follows there; else where its events end.
size_t trackEnd (const uint8_t* data, size_t size, size_t start, uint32_t statedLength, int track, std::vector<MidiReadNote>& notes)
{
    const size_t room = size - start;
    if (statedLength == room || (statedLength < room && looksLikeChunk (data, size, start + statedLength)))
        return start + statedLength;

    const auto walked = findTrackEnd (data, size, start);
    if (statedLength > room)
    {
        // Up to the end event, or the end of the file: what follows an end
        // event is not the track's, and juce::MidiFile would read it as events.
        notes.push_back ({ MidiReadNoteKind::trackPastEndOfFile, track, 0, start - chunkHeaderSize });
        return walked;
    }
    if (walked > start + statedLength && (walked == size || looksLikeChunk (data, size, walked)))
    {
        notes.push_back ({ MidiReadNoteKind::trackLongerThanStated, track, 0, start - chunkHeaderSize });
        return walked;
    }
    return start + statedLength;
}

void readChunks (const uint8_t* data, size_t size, size_t pos, Framing& framing, std::vector<MidiReadNote>& notes)
{
    while (looksLikeChunk (data, size, pos) && framing.tracks.size() < maxTracks)
    {
        const auto length = bigEndian32 (data + pos + 4);
        const size_t start = pos + chunkHeaderSize;
        if (! isChunkId (data, size, pos, "MTrk"))
        {
            notes.push_back ({ MidiReadNoteKind::skippedChunk, 0, 0, pos });
            if (length > size - start)
                return;
            pos = start + length;
            continue;
        }
        const auto end = trackEnd (data, size, start, length, (int) framing.tracks.size(), notes);
        framing.tracks.emplace_back (start, end);
        pos = end;
    }
    if (pos < size)
        notes.push_back ({ MidiReadNoteKind::trailingBytes, 0, size - pos, pos });
}

void writeChunkHeader (juce::MemoryOutputStream& out, const char* id, size_t length)
{
    out.write (id, 4);
    out.writeIntBigEndian ((int) (uint32_t) length);
}
} // namespace

bool rewriteMidiFraming (const uint8_t* data, size_t size, juce::MemoryBlock& clean, std::vector<MidiReadNote>& notes)
{
    if (! isChunkId (data, size, 0, "MThd"))
        return false;
    const auto headerLength = bigEndian32 (data + 4);
    if (headerLength < headerDataSize || headerLength > size - chunkHeaderSize)
        return false;

    Framing framing;
    framing.format = bigEndian16 (data + 8);
    framing.declaredTracks = bigEndian16 (data + 10);
    framing.division = bigEndian16 (data + 12);
    if (framing.format > 2)
        return false;

    readChunks (data, size, chunkHeaderSize + headerLength, framing, notes);
    const auto found = framing.tracks.size();
    if (found == 0)
        return false;
    if (found != framing.declaredTracks)
        notes.push_back ({ MidiReadNoteKind::trackCountDiffers, 0, framing.declaredTracks, 0 });
    if (framing.format == 0 && found > 1)
        notes.push_back ({ MidiReadNoteKind::typeZeroManyTracks, 0, found, 0 });

    juce::MemoryOutputStream out (clean, false);
    writeChunkHeader (out, "MThd", headerDataSize);
    out.writeShortBigEndian ((short) (framing.format == 0 && found > 1 ? 1 : framing.format));
    out.writeShortBigEndian ((short) found);
    out.writeShortBigEndian ((short) framing.division);
    for (const auto& [start, end] : framing.tracks)
    {
        writeChunkHeader (out, "MTrk", end - start);
        out.write (data + start, end - start);
    }
    out.flush();
    return true;
}
} // namespace quenvar::render
