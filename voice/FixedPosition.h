#pragma once

#include <algorithm>
#include <cstdint>

namespace quenvar::fixedpoint
{
// A position or step in frames, times 2^32: whole frames in the high bits,
// the fraction in the low 32. A step rounded to 2^-32 of a frame is off in
// pitch by far less than a thousandth of a cent.
using Fixed = int64_t;
constexpr double fixedOne = 4294967296.0;

// Rounded to the nearest; positions and steps are never negative.
inline Fixed toFixed (double frames)
{
    return (Fixed) (frames * fixedOne + 0.5);
}

// The largest step read: 65536 frames a sample, 192 semitones above the
// recording's own rate. Pitch offsets add up (tuning, bend ranges of up to
// 127 semitones, envelopes and vibrato of ten octaves each) far beyond it,
// where a step would no longer fit in Fixed and wrap negative, sending the
// read before the recording. Any step this large passes a recording's end
// within a few samples, as a larger one would at the first.
constexpr double largestStep = 65536.0;

inline Fixed toFixedStep (double framesPerSample)
{
    return toFixed (std::min (framesPerSample, largestStep));
}

inline Fixed toFixed (int32_t frames)
{
    return (Fixed) frames * (Fixed) 4294967296LL;
}

// The stored frames of one region: 16-bit, or 16-bit with a low byte each.
template <bool deep>
struct Frames
{
    const int16_t* samples;
    const uint8_t* lowBytes;

    float at (int32_t frame) const
    {
        if constexpr (deep)
            return (float) ((int32_t) samples[frame] * 256 + lowBytes[frame]) * (1.0f / 256.0f);
        else
            return (float) samples[frame];
    }
};

// The fraction of a fixed-point position as a float in [0, 1). Taken from a
// signed 31-bit integer, which converts to float in one vector instruction
// (an unsigned one does not), and rounded like a double fraction would be.
inline float fractionOf (uint32_t fraction)
{
    return (float) (int32_t) (fraction >> 1) * (1.0f / 2147483648.0f);
}

// How many samples, `step` apart, start before `distance` runs out.
inline int samplesWithin (Fixed distance, Fixed step, int most)
{
    // Most runs end well before the distance does: no division for them.
    if (step <= 0 || (Fixed) most * step <= distance)
        return most;
    return (int) std::min<Fixed> (most, (distance + step - 1) / step);
}

// A position that has run past a loop's end, brought back inside it; a loop
// shorter than one step is gone round more than once, and one with no
// length holds at its start.
inline Fixed wrappedIntoLoop (Fixed position, Fixed loopStart, Fixed loopLength)
{
    if (loopLength <= 0)
        return loopStart;
    // Nearly always less than a loop past its end: once round, without the
    // division (tens of cycles, at every wrap of a short loop).
    const Fixed once = position - loopLength;
    return once < loopStart + loopLength ? once : loopStart + (position - loopStart) % loopLength;
}
} // namespace quenvar::fixedpoint
