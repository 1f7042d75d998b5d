#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenvar
{
// How the channel's controllers and pitch wheel act on one region: plain
// data from the SFZ controller opcodes, which the voice applies. Kept apart
// from Region so that SoundFont regions, which never set any of it, do not
// carry its room.
struct RegionControllers
{
    // What a controller moves, in the unit its amount is given in.
    enum class ControllerTarget : uint8_t
    {
        amplitudePercent, // amplitude_onccN
        volumeDecibels, // volume_onccN, gain_ccN
        panPercent, // pan_onccN
        tuneCents, // tune_onccN, pitch_onccN
        delaySeconds, // ampeg_delayccN, ampeg_delay_onccN ...
        attackSeconds,
        holdSeconds,
        decaySeconds,
        releaseSeconds,
        sustainPercent,
    };

    // The amount added at controller value 127, in proportion below it, or
    // along curve number `curve` (*_curveccN; 0 is the straight line).
    struct ControllerAmount
    {
        ControllerTarget target = ControllerTarget::volumeDecibels;
        uint8_t controller = 0;
        uint8_t curve = 0;
        float amount = 0.0f;
    };

    // The region plays only while the controller lies in lo..hi (loccN, hiccN).
    struct ControllerRange
    {
        uint8_t controller = 0;
        uint8_t lo = 0;
        uint8_t hi = 127;
    };

    // The value a controller starts at when the instrument is chosen (set_ccN).
    struct ControllerStart
    {
        uint8_t controller = 0;
        uint8_t value = 0;
    };

    static constexpr std::size_t maxControllerAmounts = 16;
    static constexpr std::size_t maxControllerRanges = 4;
    static constexpr std::size_t maxControllerStarts = 8;

    std::array<ControllerAmount, maxControllerAmounts> controllerAmounts {};
    std::array<ControllerRange, maxControllerRanges> controllerRanges {};
    std::array<ControllerStart, maxControllerStarts> controllerStarts {};
    uint8_t numControllerAmounts = 0;
    uint8_t numControllerRanges = 0;
    uint8_t numControllerStarts = 0;

    // The pitch wheel's reach at its ends, in cents (bend_up, bend_down).
    int16_t bendUpCents = 200;
    int16_t bendDownCents = -200;
};
} // namespace quenvar
