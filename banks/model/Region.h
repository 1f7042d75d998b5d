#pragma once

#include "banks/model/RegionControllers.h"
#include "banks/model/RegionSynthesis.h"
#include "banks/model/SfzRegionExtras.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenvar
{
class SampleStream;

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

// The controller settings of a region that has none, made before main for
// the same reason.
inline const RegionControllers noRegionControllers {};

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
    // The byte-sized fields come first and the double before the 4-byte
    // ones, so that the padding between fields, paid once per region of a
    // large SoundFont, stays at one byte.
    uint8_t loKey = 0;
    uint8_t hiKey = 127;
    uint8_t loVel = 0;
    uint8_t hiVel = 127;
    uint8_t rootKey = 60;
    uint8_t loopMode = 0;
    StereoChannel stereoChannel = StereoChannel::mono; // see stereoPair
    uint8_t streamChannel = 0; // the channel of `stream` this region reads
    const int16_t* samples = nullptr;
    // A recording too big to hold whole: `samples` then points into its
    // head only, and a voice reads the frames from the stream, starting at
    // its frame `streamFirst`. Null for a recording whole in memory. The
    // bank that owns the region owns the stream.
    SampleStream* stream = nullptr;
    double sampleRate = 44100.0;
    int32_t length = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    int32_t pitchCorrection = 0;
    int32_t coarseTune = 0;
    int32_t fineTune = 0;
    float keytrack = 100.0f;
    float attenuation = 0.0f;
    float pan = 0.0f;
    int32_t exclusiveClass = 0;
    int32_t streamFirst = 0;
    float delay = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float release = 0.015f;
    float sustainAttenuation = 0.0f;

    // The two channel regions of one stereo recording (stereoChannel left and
    // right) share a stereoPair number above 0; a mono region, or a channel
    // whose partner the file does not name, has 0. A note that plays both
    // keeps them in phase.
    uint32_t stereoPair = 0;
    // Where this channel sits before `pan` places the recording as a whole,
    // -50..+50 like `pan`; 0 for a mono region.
    float channelPan = 0.0f;

    RegionSynthesis synthesis;

    // What SFZ regions say beyond the fields above, kept apart so that the
    // many SoundFont regions, which say none of it, do not carry its room.
    // Null for them (sfz() reads the defaults); the regions one SFZ
    // definition makes share one.
    std::shared_ptr<const SfzRegionExtras> sfzExtras;

    const SfzRegionExtras& sfz() const noexcept { return sfzExtras != nullptr ? *sfzExtras : noSfzExtras; }
    void setSfz (SfzRegionExtras extras) { sfzExtras = std::make_shared<const SfzRegionExtras> (std::move (extras)); }

    // How controllers and the pitch wheel act on this region, kept apart for
    // the same reason: null reads the defaults (no controllers, bend +-200
    // cents).
    std::shared_ptr<const RegionControllers> controllerSettings;

    const RegionControllers& controllers() const noexcept
    {
        return controllerSettings != nullptr ? *controllerSettings : noRegionControllers;
    }
    void setControllers (RegionControllers settings)
    {
        controllerSettings = std::make_shared<const RegionControllers> (std::move (settings));
    }
};

using RegionList = std::vector<Region>;

// The shortest release any region may have, in seconds; shorter ones click.
constexpr float minimumRelease = 0.015f;
} // namespace quenvar
