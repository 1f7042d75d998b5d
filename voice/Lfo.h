#pragma once

#include "banks/model/RegionSynthesis.h"

#include <cstdint>

namespace quenvar
{
// A low-frequency triangle, advanced once per control block: 0 during its
// delay, then rising from 0 to +1, down to -1 and back, at its frequency.
class Lfo
{
public:
    void start (const LfoShape& shape, double sampleRate) noexcept;

    // The value for the coming block (-1..1), then advances by `numSamples`.
    // Inlined: a voice asks once per control block.
    float next (int numSamples) noexcept
    {
        const double running = elapsed - delaySamples;
        elapsed += numSamples;

        if (running < 0.0)
            return 0.0f;

        // Phase 0 at the end of the delay; a quarter cycle later the peak.
        // The cycles are never negative here, so truncation is their floor
        // (and a single instruction, where std::floor is a call on baseline
        // x86-64).
        const double cycles = running * cyclesPerSample;
        const double phase = cycles - (double) (int64_t) cycles;
        if (phase < 0.25)
            return (float) (4.0 * phase);
        if (phase < 0.75)
            return (float) (2.0 - 4.0 * phase);
        return (float) (4.0 * phase - 4.0);
    }

    // Advances by `numSamples` without working out a value nothing reads:
    // the value is a function of the time alone.
    void skip (int numSamples) noexcept { elapsed += numSamples; }

private:
    double delaySamples = 0.0;
    double cyclesPerSample = 0.0;
    double elapsed = 0.0; // samples since the note began
};
} // namespace quenvar
