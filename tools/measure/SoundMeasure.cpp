/*
 * Measurements on rendered float audio, each a standalone function over a sample pointer and count
 * or over a JUCE buffer. Pitch is found by zero crossings, by autocorrelation, or by zero
 * crossings of a band-passed copy. Level comes from RMS, peak and windowed envelopes, and spectral
 * content from single-frequency Fourier sums or FFT frames. Scans find thresholds, clicks,
 * non-finite values, denormals and silence. No state is shared between calls, though some
 * functions build on others: bandPassedFundamental times its filtered copy with
 * fundamentalFrequency, and levelEnvelope calls rms for each window.
 */
#include "SoundMeasure.h"

#include <algorithm>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace quenvar::measure
{
double fundamentalFrequency (const float* samples, int numSamples, double sampleRate)
{
    double firstCrossing = -1.0;
    double lastCrossing = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        const float before = samples[i - 1];
        const float after = samples[i];

        if (before < 0.0f && after >= 0.0f)
        {
            // Linear interpolation between the two samples: before -0.25 and after 0.75 place the
            // crossing a quarter of the way along, at i - 0.75.
            const double at = (i - 1) + (double) -before / ((double) after - before);
            if (crossings == 0)
                firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    // Counts the whole periods between the first and last crossing and divides by the time they
    // span. Five crossings at 10.0 and 410.0 at 48000 Hz give 4 * 48000 / 400 = 480 Hz.
    return (crossings - 1) * sampleRate / (lastCrossing - firstCrossing);
}

double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    if (numSamples < 2 || sampleRate <= 0.0)
        return 0.0;

    // Both the tone's phasor and the window's cosine turn by a fixed step per
    // sample, so each is advanced by one multiplication.
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const auto toneStep = std::polar (1.0, -twoPi * frequency / sampleRate);
    // The window's cosine completes one turn over numSamples - 1 steps, so the Hann weight is 0 at
    // the first and last samples and 1 in the middle.
    const auto windowStep = std::polar (1.0, twoPi / (numSamples - 1));
    std::complex<double> tone (1.0, 0.0), window (1.0, 0.0), sum;
    double weights = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double hann = 0.5 - 0.5 * window.real();
        sum += (double) samples[i] * hann * tone;
        weights += hann;
        tone *= toneStep;
        window *= windowStep;
    }
    // A sine of amplitude A sums to about A/2 times the summed weights, so doubling the sum and
    // dividing by the weights reads A.
    return 2.0 * std::abs (sum) / weights;
}

double toneAmplitude (const juce::AudioBuffer<float>& sound, int channel, int from, double frequency, double sampleRate)
{
    return toneAmplitude (sound.getReadPointer (channel, from), sound.getNumSamples() - from, frequency, sampleRate);
}

float largestStep (const float* samples, int numSamples)
{
    float largest = 0.0f;
    for (int i = 1; i < numSamples; ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));
    return largest;
}

float rms (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0f;

    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return (float) std::sqrt (sum / numSamples);
}

float peak (const float* samples, int numSamples)
{
    float highest = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        highest = std::max (highest, std::abs (samples[i]));
    return highest;
}

std::vector<float> levelEnvelope (const float* samples, int numSamples, int window)
{
    std::vector<float> levels;
    // A window of zero or less gives an empty envelope. 1000 samples in windows of 300 give three
    // levels, and the last 100 samples are dropped.
    for (int start = 0; window > 0 && start + window <= numSamples; start += window)
        levels.push_back (rms (samples + start, window));
    return levels;
}

int firstSampleAbove (const float* samples, int numSamples, float threshold)
{
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

int lastSampleAbove (const float* samples, int numSamples, float threshold)
{
    for (int i = numSamples - 1; i >= 0; --i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

int firstSampleReaching (const float* samples, int numSamples, float level, int from)
{
    for (int i = std::max (from, 0); i < numSamples; ++i)
        if (samples[i] >= level)
            return i;
    return -1;
}

int firstSampleFallingTo (const float* samples, int numSamples, float level, int from)
{
    for (int i = std::max (from, 0); i < numSamples; ++i)
        if (samples[i] <= level)
            return i;
    return -1;
}

namespace
{
template <typename Predicate>
bool anySample (const juce::AudioBuffer<float>& buffer, Predicate predicate)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* data = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (predicate (data[i]))
                return true;
    }
    return false;
}
} // namespace

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    return ! anySample (buffer, [] (float x)
                        { return ! std::isfinite (x); });
}

bool hasDenormals (const juce::AudioBuffer<float>& buffer)
{
    // Zero is classified as FP_ZERO, not as subnormal, so a silent buffer holds no denormals.
    return anySample (buffer, [] (float x)
                      { return std::fpclassify (x) == FP_SUBNORMAL; });
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    // -0.0f compares equal to 0.0f, so negative zeros count as silent.
    return ! anySample (buffer, [] (float x)
                        { return x != 0.0f; });
}
double periodicPitch (const float* samples, int numSamples, double sampleRate, double expectedHz)
{
    // 1.26 is close to the ratio of a major third and bounds the lags searched. At 48000 Hz with
    // 440 Hz expected, lags run from 86 to 139, and fewer than 279 samples return 0.
    const int shortest = (int) std::floor (sampleRate / (expectedHz * 1.26));
    const int longest = (int) std::ceil (sampleRate / (expectedHz / 1.26)) + 1;
    if (shortest < 2 || longest * 2 >= numSamples)
        return 0.0;

    const int span = numSamples - longest - 1;
    auto correlation = [&] (int lag)
    {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (int i = 0; i < span; ++i)
        {
            sum += (double) samples[i] * samples[i + lag];
            a += (double) samples[i] * samples[i];
            b += (double) samples[i + lag] * samples[i + lag];
        }
        // Each correlation is normalised by both segments' energy, and a silent segment gives 0
        // instead of a division by zero.
        return a > 0.0 && b > 0.0 ? sum / std::sqrt (a * b) : 0.0;
    };

    std::vector<double> r ((size_t) longest + 2);
    // One lag beyond each end of the search range is also computed, so the parabola below always
    // has both neighbours of the chosen peak.
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        r[(size_t) lag] = correlation (lag);

    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag)
        if (r[(size_t) lag] > r[(size_t) best])
            best = lag;

    // A parabola through the peak and its neighbours.
    const double left = r[(size_t) best - 1], centre = r[(size_t) best], right = r[(size_t) best + 1];
    const double denominator = left - 2.0 * centre + right;
    // The vertex's offset from `best`, measured in lags. Three points on a straight line give a
    // zero denominator and leave `best` unrefined.
    const double offset = denominator != 0.0 ? 0.5 * (left - right) / denominator : 0.0;
    return sampleRate / (best + offset);
}

double bandPassedFundamental (const float* samples, int numSamples, double sampleRate, double expectedHz)
{
    std::vector<float> band (samples, samples + numSamples);
    // Each pass creates new filters with cleared state and filters the copy again. The four passes
    // therefore cascade into steeper slopes around the band from expectedHz / 1.3 to expectedHz *
    // 1.3.
    for (int pass = 0; pass < 4; ++pass)
    {
        juce::IIRFilter lowPass, highPass;
        lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, expectedHz * 1.3));
        highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, expectedHz / 1.3));
        lowPass.processSamples (band.data(), numSamples);
        highPass.processSamples (band.data(), numSamples);
    }
    // At 48000 Hz the first 2400 samples are skipped. A buffer no longer than that leaves nothing
    // to time and yields 0.
    const int settled = std::min (numSamples, (int) (0.05 * sampleRate));
    return fundamentalFrequency (band.data() + settled, numSamples - settled, sampleRate);
}

std::vector<double> transferDb (const float* input, const float* output, int numSamples, double sampleRate, const std::vector<double>& frequencies)
{
    constexpr int order = 14;
    // Segments of 16384 samples, each starting half a segment after the previous one, so
    // neighbouring Hann windows overlap by 50%.
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / size);

    std::vector<double> inputPower ((size_t) size / 2), outputPower ((size_t) size / 2);
    // The real-only transform works in place on a buffer twice the FFT size. With its second
    // argument true, bin k's real and imaginary parts sit at 2k and 2k + 1.
    std::vector<float> x ((size_t) size * 2), y ((size_t) size * 2);

    for (int start = 0; start + size <= numSamples; start += size / 2)
    {
        for (int i = 0; i < size; ++i)
        {
            x[(size_t) i] = input[start + i] * window[(size_t) i];
            y[(size_t) i] = output[start + i] * window[(size_t) i];
        }
        fft.performRealOnlyForwardTransform (x.data(), true);
        fft.performRealOnlyForwardTransform (y.data(), true);
        for (int k = 0; k < size / 2; ++k)
        {
            const std::complex<double> a (x[(size_t) (2 * k)], x[(size_t) (2 * k + 1)]);
            const std::complex<double> b (y[(size_t) (2 * k)], y[(size_t) (2 * k + 1)]);
            // Powers are summed over all segments. Fewer than 16384 samples give no segment, and
            // every gain then reads -300.
            inputPower[(size_t) k] += std::norm (a);
            outputPower[(size_t) k] += std::norm (b);
        }
    }

    std::vector<double> gains;
    for (const double f : frequencies)
    {
        const double binWidth = sampleRate / size;
        const int low = std::max (1, (int) std::floor (f * std::exp2 (-1.0 / 48.0) / binWidth));
        // At 48000 Hz each bin is 2.93 Hz wide, so for 1000 Hz the band from 985.7 to 1014.5 Hz
        // covers bins 336 to 347. The DC bin and the top bin are never used, and at least one bin
        // always is.
        const int high = std::min (size / 2 - 1, std::max (low, (int) std::ceil (f * std::exp2 (1.0 / 48.0) / binWidth)));
        double in = 0.0, out = 0.0;
        for (int k = low; k <= high; ++k)
        {
            in += inputPower[(size_t) k];
            out += outputPower[(size_t) k];
        }
        gains.push_back (in > 0.0 ? 10.0 * std::log10 (out / in + 1e-30) : -300.0);
    }
    return gains;
}

double spectralCentroid (const float* samples, int numSamples, double sampleRate)
{
    // The FFT size is 2 raised to the rounded log2 of numSamples, which equals numSamples when
    // that is a power of two, and that many samples are read.
    const int order = juce::roundToInt (std::log2 ((double) numSamples));
    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) (2 * fft.getSize()), 0.0f);
    for (int i = 0; i < fft.getSize(); ++i)
        frame[(size_t) i] = samples[i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / fft.getSize()));
    fft.performFrequencyOnlyForwardTransform (frame.data(), true);

    double weighted = 0.0, total = 0.0;
    // Bin 0 and the Nyquist bin are left out; bin k stands for k * sampleRate / size hertz.
    for (int bin = 1; bin < fft.getSize() / 2; ++bin)
    {
        const double power = (double) frame[(size_t) bin] * frame[(size_t) bin];
        weighted += power * bin * sampleRate / fft.getSize();
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}
InharmonicLevels inharmonicLevels (const float* samples, int numSamples, double sampleRate, double fundamentalHz)
{
    const int order = juce::roundToInt (std::log2 ((double) numSamples));
    juce::dsp::FFT fft (order);
    const int n = fft.getSize();
    std::vector<float> frame ((size_t) (2 * n), 0.0f);
    // A Kaiser window (beta 20): side lobes 150 dB down, its main lobe
    // within 7 bins of the tone.
    constexpr double beta = 20.0;
    // The modified Bessel function I0 from its power series, each term the previous one times (x /
    // 2k) squared, summed over 99 terms.
    auto besselI0 = [] (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 100; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    for (int i = 0; i < n; ++i)
    {
        // r runs from -1 at the first sample towards 1, so the weight is 1 at the centre and falls
        // towards both ends.
        const double r = 2.0 * i / n - 1.0;
        frame[(size_t) i] = samples[i] * (float) (besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta));
    }
    fft.performFrequencyOnlyForwardTransform (frame.data(), true);

    constexpr double guardBins = 10.0;
    const double binHz = sampleRate / n;
    double fundamental = 0.0, fundamentalPeak = 0.0, other = 0.0, otherPeak = 0.0;
    for (int bin = 1; bin < n / 2; ++bin)
    {
        const double power = (double) frame[(size_t) bin] * frame[(size_t) bin];
        const double hz = bin * binHz;
        // Each bin is assigned to its nearest harmonic. With 16384 points at 48000 Hz the guard is
        // about 29.3 Hz, so for a 440 Hz fundamental a bin at 1000 Hz, 120 Hz from harmonic 2,
        // counts as inharmonic.
        const double harmonic = std::round (hz / fundamentalHz);
        if (std::abs (hz - harmonic * fundamentalHz) > guardBins * binHz)
        {
            other += power;
            otherPeak = std::max (otherPeak, power);
        }
        else if (harmonic == 1.0)
        {
            // Bins within the guard of harmonic 0 or of harmonics 2 and above are counted nowhere;
            // only those near harmonic 1 make up the fundamental's power.
            fundamental += power;
            fundamentalPeak = std::max (fundamentalPeak, power);
        }
    }

    auto db = [] (double ratio)
    { return 10.0 * std::log10 (std::max (ratio, 1.0e-30)); };
    if (fundamental <= 0.0)
        return {};
    // Both ratios are given in dB, with the log argument floored at 1e-30, so a frame with no
    // inharmonic power reads -300 dB.
    return { db (other / fundamental), db (otherPeak / fundamentalPeak) };
}
} // namespace quenvar::measure
