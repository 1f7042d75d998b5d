/*
 * Measures rendered audio for test assertions. It finds pitch from rising zero crossings, measures
 * one tone's amplitude through a Hann-windowed single-frequency DFT, and computes level
 * statistics: RMS, peak, largest jump between neighbours and RMS per window. Other functions
 * search for the first or last sample that passes a threshold. The buffer checks scan every
 * channel and stop at the first sample that matches a predicate. No function keeps state between
 * calls.
 */
#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace quenvar::test
{
// Places each rising zero crossing by linear interpolation between its two samples, then divides
// the crossing count minus one by the time from the first crossing to the last. Fewer than two
// crossings give 0.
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
            // Example: before = -0.2 and after = 0.6 at i = 11 give 10 + 0.2 / 0.8 = 10.25.
            const double at = (i - 1) + (double) -before / ((double) after - before);
            if (crossings == 0)
                firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    // Example: 5 crossings spanning 400 samples at 48000 Hz give 4 * 48000 / 400 = 480 Hz.
    return (crossings - 1) * sampleRate / (lastCrossing - firstCrossing);
}

// Correlates the samples with a complex tone at the given frequency under a Hann window, then
// normalises by the sum of the window weights. A pure sine of amplitude A at that frequency reads
// about A.
double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    if (numSamples < 2 || sampleRate <= 0.0)
        return 0.0;

    // Both the tone's phasor and the window's cosine turn by a fixed step per
    // sample, so each is advanced by one multiplication.
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const auto toneStep = std::polar (1.0, -twoPi * frequency / sampleRate);
    const auto windowStep = std::polar (1.0, twoPi / (numSamples - 1));
    std::complex<double> tone (1.0, 0.0), window (1.0, 0.0), sum;
    double weights = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        // window.real() is cos(2πi/(N-1)), so hann is 0 at both ends and 1 in the middle.
        const double hann = 0.5 - 0.5 * window.real();
        sum += (double) samples[i] * hann * tone;
        weights += hann;
        tone *= toneStep;
        window *= windowStep;
    }
    // A real sine puts half its amplitude at the positive frequency, hence the factor 2. Dividing
    // by weights rather than N undoes the window's loss.
    return 2.0 * std::abs (sum) / weights;
}

double toneAmplitude (const juce::AudioBuffer<float>& sound, int channel, int from, double frequency, double sampleRate)
{
    // Measures from `from` to the end of the channel.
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

// Only whole windows are measured: 1000 samples with a window of 300 give 3 levels, and the last
// 100 samples are dropped. A window of 0 or less gives an empty vector.
std::vector<float> levelEnvelope (const float* samples, int numSamples, int window)
{
    std::vector<float> levels;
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

// This function and firstSampleFallingTo compare signed values, not magnitudes. A negative `from`
// counts as 0, and -1 means no sample qualifies.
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
    return ! anySample (buffer, [] (float x) { return ! std::isfinite (x); });
}

bool hasDenormals (const juce::AudioBuffer<float>& buffer)
{
    // Checks for subnormal floats specifically. Zero and normal values pass.
    return anySample (buffer, [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; });
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    // Only exact zeros count as silence, so any tiny residue makes a buffer non-silent.
    return ! anySample (buffer, [] (float x) { return x != 0.0f; });
}
} // namespace quenvar::test
