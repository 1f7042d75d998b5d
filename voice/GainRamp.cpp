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
    increment = (target - current) / (float) rampSamples;
}
} // namespace quenvar
