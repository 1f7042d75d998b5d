#pragma once

namespace quenvar
{
// How the notes of a bank's instruments play beyond what each region says:
// the rules of the format the bank was read from. The reader of each format
// sets them; the voice pool and the voices follow them and never ask which
// format a bank came from.
struct NoteRules
{
    // A note beyond the mapped keys (up to 12 keys past either edge of its
    // velocity layer) borrows the regions of the edge key.
    bool reachBeyondEdges = false;

    // Keyswitches, release-trigger regions, round-robin and random
    // choices, groups with their polyphony and off_by chokes, and the note
    // shaping worked out at note-on (level, delay, offset, envelope).
    bool sfzNoteRules = false;

    // The pitch wheel reaches as far as each region says (its own up and
    // down bends) and the channel's fine and coarse tuning add to it; else
    // the channel's own bend range applies to every region.
    bool regionBendRange = false;

    // What a SoundFont asks: none of the above.
    static constexpr NoteRules soundFont() noexcept { return {}; }

    // What an SFZ instrument asks: all of the above.
    static constexpr NoteRules sfz() noexcept { return { true, true, true }; }
};
} // namespace quenvar
