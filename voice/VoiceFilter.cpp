#include "VoiceFilter.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The standard's cutoff range; FluidSynth keeps the cutoff below 0.45 of the
// sample rate, where the filter is still stable and meaningful.
constexpr float lowestCents = 1500.0f;
constexpr double highestFraction = 0.45;
} // namespace

float VoiceFilter::cutoffHz (float cents) noexcept
{
    return 8.176f * std::exp2 (cents / 1200.0f);
}

void VoiceFilter::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
}

void VoiceFilter::setResponse (float cutoffCents, float resonanceCb, double sampleRate, bool modulated) noexcept
{
    bypassed = ! modulated && cutoffCents >= openCents && resonanceCb <= 0.0f;
    if (bypassed)
        return;

    const double fc = std::min ((double) cutoffHz (std::max (cutoffCents, lowestCents)), highestFraction * sampleRate);
    const double qDb = std::max (resonanceCb, 0.0f) / 10.0 - 3.01;
    const double q = std::pow (10.0, qDb / 20.0);
    const double gain = 1.0 / std::sqrt (q);

    const double omega = twoPi * fc / sampleRate;
    const double alpha = std::sin (omega) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double cosine = std::cos (omega);

    b1 = (1.0 - cosine) / a0 * gain;
    b0 = b2 = b1 * 0.5;
    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;
}

void VoiceFilter::process (float* samples, int numSamples) noexcept
{
    if (bypassed)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = (float) y;
    }

    // Denormals would slow a silent tail to a crawl.
    if (std::abs (y1) < 1e-20)
        y1 = y2 = 0.0;
}
} // namespace quenvar
