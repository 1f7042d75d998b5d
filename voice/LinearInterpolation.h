#pragma once

#include "FixedPosition.h"

#include <cstdint>

namespace quenvar
{
// The default reading between a 16-bit recording's frames: a straight line
// from each frame to the next, at fixed-point positions `step` apart. The
// caller guarantees that every position read has a next frame, so no
// sample needs a bounds check; `length` is how many frames the recording
// has, which the vector version never reads past. Two versions give the
// same values: one for any x86-64, one that works eight samples at a time
// with AVX2.
struct LinearInterpolation
{
    // Chooses the version the processor can run.
    static void read (const int16_t* samples, int32_t length, fixedpoint::Fixed position, fixedpoint::Fixed step, float* out, int count) noexcept;

    static void readSerially (const int16_t* samples, fixedpoint::Fixed position, fixedpoint::Fixed step, float* out, int count) noexcept;

    // Only where VectorUnits::haveAvx2().
    static void readVectorised (const int16_t* samples, int32_t length, fixedpoint::Fixed position, fixedpoint::Fixed step, float* out, int count) noexcept;
};
} // namespace quenvar
