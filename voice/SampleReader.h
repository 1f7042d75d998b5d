#pragma once

#include "FixedPosition.h"
#include "Interpolation.h"
#include "banks/model/Region.h"

namespace quenvar
{
// Reads a region's recording at a fractional step, the one place a voice
// turns stored frames into a stream: linear interpolation between
// neighbouring frames by default (KernelReader reads with the longer
// kernels of the other choices), the loop followed when it is in force,
// and the read stopped where a loop-less recording ends. Values are in
// 16-bit units (a full-scale frame is 32767); a 24-bit recording adds its
// low byte as a fraction of a unit, so the caller's gains never depend on
// how the frames are stored.
//
// The position is kept in fixed point while reading (whole frames above a
// 32-bit fraction): the loop end and the recording's end are found once per
// run of samples, and between them the inner loop has no branch and no
// float-to-int conversion, so the compiler can vectorise its arithmetic.
struct SampleReader
{
    // Fills out[0..count) from `position` onwards, `step` frames apart, and
    // moves `position` past what it read. Returns how many values it wrote:
    // fewer than `count` only when the recording ended (the voice is done).
    static int read (const Region& region,
                     bool looping,
                     double& position,
                     double step,
                     float* out,
                     int count,
                     Interpolation interpolation = Interpolation::linear) noexcept;

    // The same with the position and step already in fixed point, as a
    // voice keeps them from one run to the next.
    static int read (const Region& region,
                     bool looping,
                     fixedpoint::Fixed& position,
                     fixedpoint::Fixed step,
                     float* out,
                     int count,
                     Interpolation interpolation = Interpolation::linear) noexcept;

    // The same reading the region's frames from `frames` instead of its
    // own `samples` (a streamed recording's frames where they are now).
    static int read (const Region& region,
                     const int16_t* frames,
                     bool looping,
                     fixedpoint::Fixed& position,
                     fixedpoint::Fixed step,
                     float* out,
                     int count,
                     Interpolation interpolation) noexcept;
};
} // namespace quenvar
