#pragma once

#include <cstddef>

namespace quenvar::render
{
// Something the reader did to play a file that does not quite follow the
// Standard MIDI File format. The tool turns each into a warning; the reader
// itself speaks no words.
enum class MidiReadNoteKind
{
    skippedChunk,          // a chunk that is not a track, at `offset`
    typeZeroManyTracks,    // a type 0 file with `count` tracks, merged as type 1
    typeTwoInSequence,     // a type 2 file: its `count` tracks play one after another
    trackPastEndOfFile,    // `track`'s stated length runs past the end of the file
    trackLongerThanStated, // `track` runs on past its stated length to its end event
    trackCountDiffers,     // the header names `count` tracks; the file holds others
    trailingBytes          // `count` bytes after the last chunk that are not a chunk
};

struct MidiReadNote
{
    MidiReadNoteKind kind = MidiReadNoteKind::skippedChunk;
    int track = 0;      // 0-based, among the file's tracks
    size_t count = 0;   // tracks or bytes, by kind
    size_t offset = 0;  // byte position in the file, by kind
};
} // namespace quenvar::render
