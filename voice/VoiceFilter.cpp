#include "VoiceFilter.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

namespace quenvar
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The standard's cutoff range; FluidSynth keeps the cutoff below 0.45 of the
// sample rate, where the filter is still stable and meaningful.
constexpr float lowestCents = 1500.0f;
constexpr double highestFraction = 0.45;

// The filter's Q for a resonance in centibels: the resonance less 3.01 dB.
double qOf (double resonanceCb) noexcept
{
    return std::pow (10.0, (resonanceCb / 10.0 - 3.01) / 20.0);
}

// An unresonant filter's Q (close to Butterworth's 1/sqrt 2), taken from the
// same formula so that an unresonant low-pass passes its band at exactly
// unity: a note whose filter is nearly open keeps its level to the bit.
const double unresonantQ = qOf (0.0);

// Settled once, before any audio runs: whether this processor can filter
// four samples at a time.
const bool quadsAvailable = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");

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
    if (quadsAvailable)
        prepareQuads();
}

void VoiceFilter::prepareQuads() noexcept
{
    // The impulse response of the feedback alone (h) and of the whole
    // filter (w): how much an input to the recursion, or an input to the
    // filter, still weighs k samples later.
    double h[5] = { 1.0, -a1, a1 * a1 - a2, 0.0, 0.0 };
    h[3] = -a1 * h[2] - a2 * h[1];
    h[4] = -a1 * h[3] - a2 * h[2];
    const double w[4] = { b0, h[1] * b0 + b1, h[2] * b0 + h[1] * b1 + b2, h[3] * b0 + h[2] * b1 + h[1] * b2 };

    for (int k = 0; k < 4; ++k)
    {
        // The two inputs before the quad reach output k only through the
        // feed-forward taps that look back past the quad's start.
        quadInput[0][k] = h[k] * b2;
        quadInput[1][k] = h[k] * b1 + (k > 0 ? h[k - 1] * b2 : 0.0);
        for (int m = 2; m < 6; ++m)
            quadInput[m][k] = k >= m - 2 ? w[k - (m - 2)] : 0.0;
        quadLast[k] = h[k + 1];
        quadSecond[k] = -a2 * h[k];
    }
}

void VoiceFilter::setTwoPole (Response response, double omega, double resonanceCb) noexcept
{
    // The resonance mostly stays put while the cutoff moves.
    if (resonanceCb != qResonance)
    {
        qResonance = resonanceCb;
        q = qOf (resonanceCb);
        passbandGain = std::sqrt (unresonantQ / q);
    }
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
            b1 = (1.0 - cosine) / a0 * passbandGain;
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

    if (quadsAvailable)
    {
        const int quads = numSamples & ~3;
        processInQuads (samples, quads);
        samples += quads;
        numSamples -= quads;
    }
    processSerially (samples, numSamples);

    // Denormals would slow a silent tail to a crawl.
    if (std::abs (y1) < 1e-20)
        y1 = y2 = 0.0;
}

__attribute__ ((target ("avx2,fma"))) void VoiceFilter::processInQuads (float* samples, int numSamples) noexcept
{
    __m256d weights[6];
    for (int m = 0; m < 6; ++m)
        weights[m] = _mm256_load_pd (quadInput[m]);
    const __m256d last = _mm256_load_pd (quadLast);
    const __m256d second = _mm256_load_pd (quadSecond);

    // Lanes 2 and 3 hold the two outputs before the quad.
    __m256d outputs = _mm256_set_pd (y1, y2, 0.0, 0.0);
    __m256d before2 = _mm256_set1_pd (x2), before1 = _mm256_set1_pd (x1);
    for (int i = 0; i < numSamples; i += 4)
    {
        const __m256d in0 = _mm256_set1_pd (samples[i]);
        const __m256d in1 = _mm256_set1_pd (samples[i + 1]);
        const __m256d in2 = _mm256_set1_pd (samples[i + 2]);
        const __m256d in3 = _mm256_set1_pd (samples[i + 3]);

        __m256d sum = _mm256_mul_pd (weights[0], before2);
        sum = _mm256_fmadd_pd (weights[1], before1, sum);
        sum = _mm256_fmadd_pd (weights[2], in0, sum);
        sum = _mm256_fmadd_pd (weights[3], in1, sum);
        sum = _mm256_fmadd_pd (weights[4], in2, sum);
        sum = _mm256_fmadd_pd (weights[5], in3, sum);
        // The earlier outputs come last: all that chains one quad to the
        // next is these two multiply-adds.
        sum = _mm256_fmadd_pd (second, _mm256_permute4x64_pd (outputs, 0xaa), sum);
        outputs = _mm256_fmadd_pd (last, _mm256_permute4x64_pd (outputs, 0xff), sum);

        _mm_storeu_ps (samples + i, _mm256_cvtpd_ps (outputs));
        before2 = in2;
        before1 = in3;
    }

    alignas (32) double out[4];
    _mm256_store_pd (out, outputs);
    y2 = out[2];
    y1 = out[3];
    x2 = _mm256_cvtsd_f64 (before2);
    x1 = _mm256_cvtsd_f64 (before1);
}

void VoiceFilter::processSerially (float* samples, int numSamples) noexcept
{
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
}
} // namespace quenvar
