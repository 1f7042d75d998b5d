/*
 * Sets up and moves a straight-line gain ramp: prepare fixes its length in samples, setTarget
 * starts a fresh line from the current gain, and applyTo advances it a block at a time.
 */
#include "GainRamp.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
void GainRamp::prepare (double sampleRate, double rampSeconds) noexcept
{
    rampSamples = std::max (1, (int) std::lround (sampleRate * rampSeconds));
}

void GainRamp::reset (float gain) noexcept
{
    current = target = gain;
    increment = 0.0f;
    samplesLeft = 0;
}

void GainRamp::setTarget (float gain) noexcept
{
    if (gain == target)
        return;

    target = gain;
    samplesLeft = rampSamples;
    // Spread over the whole ramp: at 48 kHz, 5 ms is 240 samples, so going from 1 to 0 steps by
    // about -0.0042 per sample.
    increment = (target - current) / (float) rampSamples;
}

void GainRamp::applyTo (float* gains, int count) noexcept
{
    // The samples on the way, then (from the one that arrives) the target.
    const int ramped = std::min (count, samplesLeft);
    const bool arrives = ramped == samplesLeft;
    const int along = std::max (0, arrives ? ramped - 1 : ramped);
    for (int i = 0; i < along; ++i)
        gains[i] *= current + increment * (float) (i + 1);

    // Set to the target exactly on arrival, so rounding in the summed increments never leaves the
    // gain short of it.
    current = arrives ? target : current + increment * (float) along;
    samplesLeft -= ramped;
    for (int i = along; i < count; ++i)
        gains[i] *= current;
}
} // namespace quenvar
