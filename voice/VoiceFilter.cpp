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

// A resonance in centibels as the filter's Q: less 3.01 dB, so that none
// gives (within rounding) the Butterworth response.
double qOf (double resonanceCb) noexcept
{
    return std::pow (10.0, (resonanceCb / 10.0 - 3.01) / 20.0);
}

const double unresonantQ = qOf (0.0);

bool isLowpass (VoiceFilter::Response response) noexcept
{
    return response == VoiceFilter::Response::lowpass2Pole || response == VoiceFilter::Response::lowpass1Pole;
}
} // namespace

float VoiceFilter::cutoffHz (float cents) noexcept
{
    return 8.176f * std::exp2 (cents / 1200.0f);
}

void VoiceFilter::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
}

void VoiceFilter::setResponse (float cutoffCents, float resonanceCb, double sampleRate, bool modulated, Response response) noexcept
{
    bypassed = ! modulated && isLowpass (response) && cutoffCents >= openCents && resonanceCb <= 0.0f;
    if (bypassed)
        return;

    const double fc = std::min ((double) cutoffHz (std::max (cutoffCents, lowestCents)), highestFraction * sampleRate);
    const double omega = twoPi * fc / sampleRate;

    if (response == Response::lowpass1Pole || response == Response::highpass1Pole)
        setOnePole (response, omega);
    else
        setTwoPole (response, omega, std::max (resonanceCb, 0.0f));
}

void VoiceFilter::setTwoPole (Response response, double omega, double resonanceCb) noexcept
{
    const double q = qOf (resonanceCb);
    const double alpha = std::sin (omega) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double cosine = std::cos (omega);
    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;

    switch (response)
    {
        case Response::highpass2Pole:
            b0 = b2 = (1.0 + cosine) * 0.5 / a0;
            b1 = -2.0 * b0;
            break;
        case Response::bandpass2Pole: // 0 dB at the centre
            b0 = alpha / a0;
            b1 = 0.0;
            b2 = -b0;
            break;
        case Response::bandreject2Pole:
            b0 = b2 = 1.0 / a0;
            b1 = a1;
            break;
        default:
        {
            // Half the resonance peak taken off the passband.
            const double gain = std::sqrt (unresonantQ / q);
            b1 = (1.0 - cosine) / a0 * gain;
            b0 = b2 = b1 * 0.5;
            break;
        }
    }
}

void VoiceFilter::setOnePole (Response response, double omega) noexcept
{
    const double pole = std::exp (-omega);
    a1 = -pole;
    a2 = b2 = 0.0;
    if (response == Response::highpass1Pole)
    {
        b0 = (1.0 + pole) * 0.5;
        b1 = -b0;
    }
    else
    {
        b0 = 1.0 - pole;
        b1 = 0.0;
    }
}

void VoiceFilter::process (float* samples, int numSamples) noexcept
{
    if (bypassed)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        // The last output's term comes last: the one multiply-add that
        // has to wait for it is all that chains one sample to the next.
        const double y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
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
