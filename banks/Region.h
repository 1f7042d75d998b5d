#pragma once

#include "RegionSynthesis.h"
#include "SfzRegionExtras.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenvar
{
// How a region's loop behaves while the voice sounds.
enum class LoopMode : uint8_t
{
    none = 0, // play once to the end of the window
    continuous = 1, // loop for as long as the voice sounds
    untilRelease = 3, // loop while held, then play on to the end
};

// Which channel of a recording a region plays. A stereo recording is two
// regions, one per channel, that a note starts together.
enum class StereoChannel : uint8_t
{
    mono = 0,
    left = 1,
    right = 2,
};

// The SFZ extras of a region that has none: the defaults, which change
// nothing. Made before main, so reading them never initialises anything on
// the audio thread.
inline const SfzRegionExtras noSfzExtras {};

// One playable zone: a self-contained recipe for one note. Readers convert
// file units once, so the voice sees only these units: keys and velocities
// 0..127, attenuation in centibels (positive is quieter), tuning in
// semitones and cents, envelope times in seconds, pan -50..+50.
//
// Every stored region holds: loKey <= hiKey, loVel <= hiVel; samples points
// at length >= 1 frames that live as long as the owning bank; either
// 0 <= loopStart < loopEnd <= length or both are 0; release >= 0.015 s;
// sampleRate >= 100.
struct Region
{
    uint8_t loKey = 0;
    uint8_t hiKey = 127;
    uint8_t loVel = 0;
    uint8_t hiVel = 127;
    const int16_t* samples = nullptr;
    int32_t length = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    double sampleRate = 44100.0;
    uint8_t rootKey = 60;
    int32_t pitchCorrection = 0;
    int32_t coarseTune = 0;
    int32_t fineTune = 0;
    float keytrack = 100.0f;
    uint8_t loopMode = 0;
    float attenuation = 0.0f;
    float pan = 0.0f;
    int32_t exclusiveClass = 0;
    float delay = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float release = 0.015f;
    float sustainAttenuation = 0.0f;

    // The two channel regions of one stereo recording share a stereoPair
    // number above 0; a mono region, or a channel whose partner the file
    // does not name, has 0. A note that plays both keeps them in phase.
    StereoChannel stereoChannel = StereoChannel::mono;
    uint32_t stereoPair = 0;
    // Where this channel sits before `pan` places the recording as a whole,
    // -50..+50 like `pan`; 0 for a mono region.
    float channelPan = 0.0f;

    // ---- How the channel's controllers act on this region ----
    // Plain data from the SFZ controller opcodes; the voice applies it.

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

    RegionSynthesis synthesis;

    // What SFZ regions say beyond the fields above, kept apart so that the
    // many SoundFont regions, which say none of it, do not carry its room.
    // Null for them (sfz() reads the defaults); the regions one SFZ
    // definition makes share one.
    std::shared_ptr<const SfzRegionExtras> sfzExtras;

    const SfzRegionExtras& sfz() const noexcept { return sfzExtras != nullptr ? *sfzExtras : noSfzExtras; }
    void setSfz (SfzRegionExtras extras) { sfzExtras = std::make_shared<const SfzRegionExtras> (std::move (extras)); }
};

using RegionList = std::vector<Region>;

// The shortest release any region may have, in seconds; shorter ones click.
constexpr float minimumRelease = 0.015f;
} // namespace quenvar
