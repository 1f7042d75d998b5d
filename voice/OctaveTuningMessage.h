#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenvar
{
// The MIDI Tuning Standard's scale/octave tuning: twelve offsets, one per
// pitch class (C to B) and the same in every octave, for the channels a
// bitmap names. Either universal form (non-real-time 7E or real-time 7F),
// with one byte per class (-64..+63 cents) or two (a 14-bit value centred
// on 8192, -100..+100 cents). The device is ignored, as FluidSynth ignores
// it for a broadcast.
struct OctaveTuningMessage
{
    std::array<float, 12> cents {};
    uint16_t channels = 0; // bit 0 = MIDI channel 1

    // Reads a SysEx message from F0 to F7; false for anything else.
    static bool read (const uint8_t* data, int numBytes, OctaveTuningMessage& message) noexcept;
};
} // namespace quenvar
