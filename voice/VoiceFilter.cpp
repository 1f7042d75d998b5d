#include "VoiceFilter.h"

#include "ControlMath.h"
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

// Four neighbouring weights.
__attribute__ ((target ("avx2,fma"))) inline __m256d weightsAt (const double* from) noexcept
{
    return _mm256_loadu_pd (from);
}

bool isLowpass (VoiceFilter::Response response) noexcept
{
    return response == VoiceFilter::Response::lowpass2Pole || response == VoiceFilter::Response::lowpass1Pole;
}
} // namespace

float VoiceFilter::cutoffHz (float cents) noexcept
{
    return (float) zeroCentsHz * std::exp2 (cents / 1200.0f);
}

void VoiceFilter::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
    nextIsSet = false;
}

void VoiceFilter::startNextBlock() noexcept
{
    if (nextIsSet)
        active ^= 1;
    nextIsSet = false;
}

void VoiceFilter::setResponse (float cutoffCents, float resonanceCb, double sampleRate, bool modulated, Response response) noexcept
{
    bypassed = ! modulated && isLowpass (response) && cutoffCents >= openCents && resonanceCb <= 0.0f;
    if (bypassed)
        return;
    nextIsSet = false;
    setRunning (sets[active], cutoffCents, resonanceCb, sampleRate, response);
}

void VoiceFilter::setNextResponse (float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept
{
    bypassed = false;
    nextIsSet = true;
    setRunning (sets[active ^ 1], cutoffCents, resonanceCb, sampleRate, response);
}

inline void VoiceFilter::setRunning (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept
{
    if (VectorUnits::haveAvx2())
        setInBlocks (c, cutoffCents, resonanceCb, sampleRate, response);
    else
        setCoefficients (c, cutoffCents, resonanceCb, sampleRate, response);
}

__attribute__ ((target ("avx2,fma"))) inline void VoiceFilter::prepareBlocks (Coefficients& c) noexcept
{
    constexpr int n = blockSize;
    static_assert (n == 8);
    // h[k] = -a1 h[k - 1] - a2 h[k - 2] taken a step at a time would be
    // eight steps, each waiting on the one before; the same recursion read
    // as powers of its 2x2 matrix gives h[k + m] = h[m] h[k] - a2 h[m - 1]
    // h[k - 1], which reaches h[8] in a few independent multiply-adds.
    const double h1 = -c.a1;
    const double h2 = c.a1 * c.a1 - c.a2;
    const double h3 = h1 * (h2 - c.a2);
    const double h4 = h2 * h2 - c.a2 * (h1 * h1);
    const double h8 = h4 * h4 - c.a2 * (h3 * h3);

    // h[k], h[k - 1] and h[k - 2] for the run's first four outputs and its
    // last four (h before 0 is 0).
    const __m256d first = _mm256_setr_pd (1.0, h1, h2, h3);
    const __m256d firstBefore1 = _mm256_setr_pd (0.0, 1.0, h1, h2);
    const __m256d firstBefore2 = _mm256_setr_pd (0.0, 0.0, 1.0, h1);
    const __m256d last = _mm256_fmsub_pd (_mm256_set1_pd (h4), first, _mm256_mul_pd (_mm256_set1_pd (c.a2 * h3), firstBefore1));
    const __m256d lastBefore2 = _mm256_permute2f128_pd (first, last, 0x21); // h[2..5]
    const __m256d lastBefore1 = _mm256_shuffle_pd (lastBefore2, last, 0x5); // h[3..6]

    _mm256_storeu_pd (c.impulse + 2, first);
    _mm256_storeu_pd (c.impulse + 6, last);
    c.impulse[10] = h8;

    const __m256d vb0 = _mm256_set1_pd (c.b0), vb1 = _mm256_set1_pd (c.b1), vb2 = _mm256_set1_pd (c.b2);
    const __m256d minusA2 = _mm256_set1_pd (-c.a2);
    const auto weigh = [&](int k, __m256d h, __m256d before1, __m256d before2) __attribute__ ((target ("avx2,fma")))
    {
        _mm256_storeu_pd (c.wholeResponse + n + k, _mm256_fmadd_pd (before2, vb2, _mm256_fmadd_pd (before1, vb1, _mm256_mul_pd (h, vb0))));
        // The two inputs before the run reach output k only through the
        // feed-forward taps that look back past the run's start.
        _mm256_store_pd (c.blockEarlier[0] + k, _mm256_mul_pd (h, vb2));
        _mm256_store_pd (c.blockEarlier[1] + k, _mm256_fmadd_pd (before1, vb2, _mm256_mul_pd (h, vb1)));
        _mm256_store_pd (c.blockSecond + k, _mm256_mul_pd (minusA2, h));
    };
    weigh (0, first, firstBefore1, firstBefore2);
    weigh (4, last, lastBefore1, lastBefore2);
}

// The same work compiled with fused multiply-adds, which halve the depth of
// the polynomials the voice waits on at every control block.
__attribute__ ((target ("avx2,fma"))) void VoiceFilter::setInBlocks (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept
{
    setCoefficients (c, cutoffCents, resonanceCb, sampleRate, response);
    prepareBlocks (c);
}

inline void VoiceFilter::setCoefficients (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept
{
    // 2 pi cutoffHz / rate, in double precision without a library call
    // or a division: one power of two, its constant factor folded in.
    if (sampleRate != omegaRate)
    {
        omegaRate = sampleRate;
        log2OmegaAtZeroCents = std::log2 (twoPi * zeroCentsHz / sampleRate);
    }
    const double omega = std::min (ControlMath::exp2 (std::max (cutoffCents, lowestCents) * (1.0 / 1200.0) + log2OmegaAtZeroCents), twoPi * highestFraction);
    const auto [sine, cosine] = ControlMath::sineCosine (omega);

    if (response == Response::lowpass1Pole || response == Response::highpass1Pole)
        setOnePole (c, response, omega);
    else
        setTwoPole (c, response, sine, cosine, std::max (resonanceCb, 0.0f));
}

inline void VoiceFilter::setTwoPole (Coefficients& c, Response response, double sine, double cosine, double resonanceCb) noexcept
{
    // The resonance mostly stays put while the cutoff moves.
    if (resonanceCb != qResonance)
    {
        qResonance = resonanceCb;
        q = qOf (resonanceCb);
        passbandGain = std::sqrt (unresonantQ / q);
        halfInverseQ = 0.5 / q;
    }
    const double alpha = sine * halfInverseQ;
    // Every coefficient is divided by a0: one division, then multiplies.
    const double inverseA0 = 1.0 / (1.0 + alpha);
    c.a1 = -2.0 * cosine * inverseA0;
    c.a2 = (1.0 - alpha) * inverseA0;

    switch (response)
    {
        case Response::highpass2Pole:
            c.b0 = c.b2 = (1.0 + cosine) * 0.5 * inverseA0;
            c.b1 = -2.0 * c.b0;
            break;
        case Response::bandpass2Pole: // 0 dB at the centre
            c.b0 = alpha * inverseA0;
            c.b1 = 0.0;
            c.b2 = -c.b0;
            break;
        case Response::bandreject2Pole:
            c.b0 = c.b2 = inverseA0;
            c.b1 = c.a1;
            break;
        default:
        {
            // Half the resonance peak taken off the passband.
            c.b1 = (1.0 - cosine) * inverseA0 * passbandGain;
            c.b0 = c.b2 = c.b1 * 0.5;
            break;
        }
    }
}

inline void VoiceFilter::setOnePole (Coefficients& c, Response response, double omega) noexcept
{
    const double pole = ControlMath::exp2 (-omega * 1.4426950408889634); // e^-omega
    c.a1 = -pole;
    c.a2 = c.b2 = 0.0;
    if (response == Response::highpass1Pole)
    {
        c.b0 = (1.0 + pole) * 0.5;
        c.b1 = -c.b0;
    }
    else
    {
        c.b0 = 1.0 - pole;
        c.b1 = 0.0;
    }
}

void VoiceFilter::process (float* samples, int numSamples) noexcept
{
    if (bypassed)
        return;

    int done = 0;
    if (VectorUnits::haveAvx2())
    {
        done = numSamples & ~(blockSize - 1);
        processInBlocks (samples, done);
    }
    // Control blocks are whole runs of eight: nothing is left over.
    if (done < numSamples)
        processSerially (samples + done, numSamples - done);

    // Denormals would slow a silent tail to a crawl.
    if (std::abs (y1) < 1e-20)
        y1 = y2 = 0.0;
}

__attribute__ ((target ("avx2,fma"))) void VoiceFilter::processInBlocks (float* samples, int numSamples) noexcept
{
    const auto& c = sets[active];
    constexpr int n = blockSize;
    // Input m of the run weighs w[k - m] in output k: four outputs' weights
    // for one input are four neighbours in w.
    const double* const w = c.wholeResponse + n;

    // The two inputs before the run, in every lane.
    __m256d before2 = _mm256_set1_pd (x2);
    __m256d before1 = _mm256_set1_pd (x1);
    // Lanes 2 and 3 of the run's last four outputs hold the two outputs
    // before the next run.
    __m256d high = _mm256_set_pd (y1, y2, 0.0, 0.0);
    for (int i = 0; i < numSamples; i += n)
    {
        float* const run = samples + i;
        // Four inputs converted to double at once, then each spread over
        // the lanes: fewer conversions than one per input.
        const __m256d firstFour = _mm256_cvtps_pd (_mm_loadu_ps (run));
        const __m256d lastFour = _mm256_cvtps_pd (_mm_loadu_ps (run + 4));
        const __m256d x[n] = { _mm256_permute4x64_pd (firstFour, 0x00), _mm256_permute4x64_pd (firstFour, 0x55), _mm256_permute4x64_pd (firstFour, 0xaa), _mm256_permute4x64_pd (firstFour, 0xff), _mm256_permute4x64_pd (lastFour, 0x00), _mm256_permute4x64_pd (lastFour, 0x55), _mm256_permute4x64_pd (lastFour, 0xaa), _mm256_permute4x64_pd (lastFour, 0xff) };

        // Each output's sum is one chain of multiply-adds: its inputs are
        // known before the run starts, so the chains of one run overlap
        // with the next run's, and only the last two multiply-adds, those
        // of the outputs before the run, wait on the run before. The last
        // four inputs reach only the last four outputs.
        __m256d low = _mm256_mul_pd (_mm256_load_pd (c.blockEarlier[0]), before2);
        low = _mm256_fmadd_pd (_mm256_load_pd (c.blockEarlier[1]), before1, low);
        __m256d sumHigh = _mm256_mul_pd (_mm256_load_pd (c.blockEarlier[0] + 4), before2);
        sumHigh = _mm256_fmadd_pd (_mm256_load_pd (c.blockEarlier[1] + 4), before1, sumHigh);
        for (int m = 0; m < 4; ++m)
        {
            low = _mm256_fmadd_pd (weightsAt (w - m), x[m], low);
            sumHigh = _mm256_fmadd_pd (weightsAt (w + 4 - m), x[m], sumHigh);
        }
        for (int m = 4; m < n; ++m)
            sumHigh = _mm256_fmadd_pd (weightsAt (w + 4 - m), x[m], sumHigh);
        before2 = x[n - 2];
        before1 = x[n - 1];

        // The output just before the run weighs h[k + 1].
        const __m256d second = _mm256_permute4x64_pd (high, 0xaa);
        const __m256d last = _mm256_permute4x64_pd (high, 0xff);
        low = _mm256_fmadd_pd (_mm256_load_pd (c.blockSecond), second, low);
        low = _mm256_fmadd_pd (_mm256_loadu_pd (c.impulse + 3), last, low);
        sumHigh = _mm256_fmadd_pd (_mm256_load_pd (c.blockSecond + 4), second, sumHigh);
        high = _mm256_fmadd_pd (_mm256_loadu_pd (c.impulse + 7), last, sumHigh);

        _mm_storeu_ps (run, _mm256_cvtpd_ps (low));
        _mm_storeu_ps (run + 4, _mm256_cvtpd_ps (high));
    }

    alignas (32) double out[4];
    _mm256_store_pd (out, high);
    y2 = out[2];
    y1 = out[3];
    x2 = _mm256_cvtsd_f64 (before2);
    x1 = _mm256_cvtsd_f64 (before1);
}

void VoiceFilter::processSerially (float* samples, int numSamples) noexcept
{
    const auto& c = sets[active];
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        // The last output's term comes last: the one multiply-add that
        // has to wait for it is all that chains one sample to the next.
        const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a2 * y2) - c.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = (float) y;
    }
}
} // namespace quenvar
