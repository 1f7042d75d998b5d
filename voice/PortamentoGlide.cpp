/*
 * Moves a portamento's cents offset linearly to zero, stepped once per control block, and gives
 * each step's pitch factor.
 */
#include "PortamentoGlide.h"

#include "ControlMath.h"

#include <cmath>

namespace quenvar
{
void PortamentoGlide::start (double cents, double samples) noexcept
{
    // The negated test also rejects NaN sample counts.
    if (cents == 0.0 || ! (samples >= 1.0))
    {
        stop();
        return;
    }
    remaining = cents;
    centsPerSample = cents / samples;
}

double PortamentoGlide::next (int numSamples) noexcept
{
    if (remaining == 0.0)
        return 1.0;
    // The factor at the block's start: -1200 cents gives 0.5.
    const double factor = ControlMath::exp2 (remaining / 1200.0);
    const double after = remaining - centsPerSample * numSamples;
    // Arrived once the offset has crossed zero: it never overshoots.
    remaining = (after > 0.0) == (remaining > 0.0) && after != 0.0 ? after : 0.0;
    return factor;
}
} // namespace quenvar
