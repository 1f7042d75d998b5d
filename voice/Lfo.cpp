/*
 * Turns a shape's delay and frequency into samples and restarts its clock.
 */
#include "Lfo.h"

namespace quenvar
{
void Lfo::start (const LfoShape& shape, double sampleRate) noexcept
{
    delaySamples = shape.delay * sampleRate;
    cyclesPerSample = shape.frequency / sampleRate;
    elapsed = 0.0;
}
} // namespace quenvar
