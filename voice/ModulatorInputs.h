#pragma once

#include <cstdint>

namespace quenvar
{
class ChannelState;

// What a voice's modulators read, as a read-only view: the note's own key and
// velocity, and its channel's controllers as the channel state holds them.
// The channel state fills it; the voice never writes through it.
struct ModulatorInputs
{
    // The channel's 128 controller values (0..127); null reads the values a
    // freshly reset channel has. A channel state, when given, is read instead.
    const uint8_t* controllers = nullptr;
    const ChannelState* channel = nullptr;

    int pitchWheel = 8192; // 0..16383, 8192 at rest
    float pitchWheelSensitivity = 2.0f; // semitones each way
    int channelPressure = 0; // 0..127
    int polyPressure = 0; // 0..127, of the note's key
    int velocity = 0; // note-on velocity 0..127
    int key = 60; // note number 0..127

    int controller (int number) const noexcept;

    // The sources a note of `key` at `velocity` reads from its channel now:
    // wheel, bend range, pressures and (through the state) the controllers.
    // Without a channel, the values of a freshly reset one.
    static ModulatorInputs of (const ChannelState* channel, int key, int velocity) noexcept;

    // Controller values of a channel after reset: volume 100, pan and the
    // others centred or at rest, expression full.
    static const uint8_t* resetControllers() noexcept;
};
} // namespace quenvar
