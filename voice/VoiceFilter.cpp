#include "VoiceFilter.h"

#include "VectorUnits.h"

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
    if (VectorUnits::haveAvx2())
        prepareBlocks();
}

__attribute__ ((target ("avx2,fma"))) void VoiceFilter::prepareBlocks() noexcept
{
    constexpr int n = blockSize;
    double* const h = impulse + 2;
    h[0] = 1.0;
    h[1] = -a1;
    for (int k = 2; k <= n; ++k)
        h[k] = -a1 * h[k - 1] - a2 * h[k - 2];

    double* const w = wholeResponse + n;
    for (int k = 0; k < n; ++k)
    {
        w[k] = h[k] * b0 + h[k - 1] * b1 + h[k - 2] * b2;
        // The two inputs before the run reach output k only through the
        // feed-forward taps that look back past the run's start.
        blockEarlier[0][k] = h[k] * b2;
        blockEarlier[1][k] = h[k] * b1 + h[k - 1] * b2;
        blockSecond[k] = -a2 * h[k];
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

    if (VectorUnits::haveAvx2())
    {
        const int whole = numSamples - numSamples % blockSize;
        processInBlocks (samples, whole);
        samples += whole;
        numSamples -= whole;
    }
    processSerially (samples, numSamples);

    // Denormals would slow a silent tail to a crawl.
    if (std::abs (y1) < 1e-20)
        y1 = y2 = 0.0;
}

__attribute__ ((target ("avx2,fma"))) void VoiceFilter::processInBlocks (float* samples, int numSamples) noexcept
{
    constexpr int n = blockSize;
    // The run's inputs as doubles, after the two inputs before it.
    alignas (32) double in[n + 2];
    in[0] = x2;
    in[1] = x1;
    // Input m of the run weighs w[k - m] in output k: four outputs' weights
    // for one input are four neighbours in w.
    const double* const w = wholeResponse + n;

    // Lanes 2 and 3 of the run's last four outputs hold the two outputs
    // before the next run.
    __m256d high = _mm256_set_pd (y1, y2, 0.0, 0.0);
    for (int i = 0; i < numSamples; i += n)
    {
        _mm256_storeu_pd (in + 2, _mm256_cvtps_pd (_mm_loadu_ps (samples + i)));
        _mm256_storeu_pd (in + 6, _mm256_cvtps_pd (_mm_loadu_ps (samples + i + 4)));

        const __m256d before2 = _mm256_broadcast_sd (in);
        const __m256d before1 = _mm256_broadcast_sd (in + 1);
        __m256d sumLow = _mm256_mul_pd (_mm256_load_pd (blockEarlier[0]), before2);
        __m256d sumHigh = _mm256_mul_pd (_mm256_load_pd (blockEarlier[0] + 4), before2);
        sumLow = _mm256_fmadd_pd (_mm256_load_pd (blockEarlier[1]), before1, sumLow);
        sumHigh = _mm256_fmadd_pd (_mm256_load_pd (blockEarlier[1] + 4), before1, sumHigh);
        for (int m = 0; m < n; ++m)
        {
            const __m256d x = _mm256_broadcast_sd (in + 2 + m);
            // The last four inputs reach only the last four outputs.
            if (m < 4)
                sumLow = _mm256_fmadd_pd (_mm256_loadu_pd (w - m), x, sumLow);
            sumHigh = _mm256_fmadd_pd (_mm256_loadu_pd (w + 4 - m), x, sumHigh);
        }

        // The earlier outputs come last: all that chains one run to the
        // next is these two multiply-adds. The output just before the run
        // weighs h[k + 1].
        const __m256d second = _mm256_permute4x64_pd (high, 0xaa);
        const __m256d last = _mm256_permute4x64_pd (high, 0xff);
        sumLow = _mm256_fmadd_pd (_mm256_load_pd (blockSecond), second, sumLow);
        sumHigh = _mm256_fmadd_pd (_mm256_load_pd (blockSecond + 4), second, sumHigh);
        const __m256d low = _mm256_fmadd_pd (_mm256_loadu_pd (impulse + 3), last, sumLow);
        high = _mm256_fmadd_pd (_mm256_loadu_pd (impulse + 7), last, sumHigh);

        _mm_storeu_ps (samples + i, _mm256_cvtpd_ps (low));
        _mm_storeu_ps (samples + i + 4, _mm256_cvtpd_ps (high));
        in[0] = in[n];
        in[1] = in[n + 1];
    }

    alignas (32) double out[4];
    _mm256_store_pd (out, high);
    y2 = out[2];
    y1 = out[3];
    x2 = in[0];
    x1 = in[1];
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
