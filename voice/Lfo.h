#pragma once

#include "banks/RegionSynthesis.h"

namespace quenvar
{
// A low-frequency triangle, advanced once per control block: 0 during its
// delay, then rising from 0 to +1, down to -1 and back, at its frequency.
class Lfo
{
public:
    void start (const LfoShape& shape, double sampleRate) noexcept;

    // The value for the coming block (-1..1), then advances by `numSamples`.
    float next (int numSamples) noexcept;

    // Advances by `numSamples` without working out a value nothing reads:
    // the value is a function of the time alone.
    void skip (int numSamples) noexcept { elapsed += numSamples; }

private:
    double delaySamples = 0.0;
    double cyclesPerSample = 0.0;
    double elapsed = 0.0; // samples since the note began
};
} // namespace quenvar
