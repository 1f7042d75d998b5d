#include "Lfo.h"

#include <cstdint>

namespace quenvar
{
void Lfo::start (const LfoShape& shape, double sampleRate) noexcept
{
    delaySamples = shape.delay * sampleRate;
    cyclesPerSample = shape.frequency / sampleRate;
    elapsed = 0.0;
}

float Lfo::next (int numSamples) noexcept
{
    const double running = elapsed - delaySamples;
    elapsed += numSamples;

    if (running < 0.0)
        return 0.0f;

    // Phase 0 at the end of the delay; a quarter cycle later the peak. The
    // cycles are never negative here, so truncation is their floor (and a
    // single instruction, where std::floor is a call on baseline x86-64).
    const double cycles = running * cyclesPerSample;
    const double phase = cycles - (double) (int64_t) cycles;
    if (phase < 0.25)
        return (float) (4.0 * phase);
    if (phase < 0.75)
        return (float) (2.0 - 4.0 * phase);
    return (float) (4.0 * phase - 4.0);
}
} // namespace quenvar
