#pragma once

#include <cstdint>

namespace quenvar
{
// The system exclusive messages parts mode answers: the resets of General
// MIDI (1 and 2), Roland GS and Yamaha XG, and GS's "use for rhythm part".
struct SystemExclusive
{
    enum class Kind
    {
        other,
        reset,
        rhythmPart
    };

    Kind kind = Kind::other;
    int channel = 0; // rhythmPart: the part's MIDI channel, 1..16
    bool drums = false; // rhythmPart: a drum map rather than normal

    // Reads a message from its F0 to its F7 (JUCE's raw sysex data).
    static SystemExclusive read (const uint8_t* data, int numBytes) noexcept;
};
} // namespace quenvar
