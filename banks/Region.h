#pragma once

#include "SfzRegionExtras.h"

#include <cstdint>
#include <vector>

namespace quenvar
{
// How a region's loop behaves while the voice sounds.
enum class LoopMode : uint8_t
{
    none = 0,         // play once to the end of the window
    continuous = 1,   // loop for as long as the voice sounds
    untilRelease = 3, // loop while held, then play on to the end
};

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
    // What SFZ regions say beyond the fields above; defaults elsewhere.
    SfzRegionExtras sfz;
};

using RegionList = std::vector<Region>;

// The shortest release any region may have, in seconds; shorter ones click.
constexpr float minimumRelease = 0.015f;
} // namespace quenvar
