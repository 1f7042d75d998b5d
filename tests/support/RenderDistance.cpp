/*
 * Turns a stretch of a rendered buffer into lists of dB values: third-octave band powers taken
 * from averaged spectra, or per-frame levels. It also scores two such lists by their RMS dB
 * difference after removing each list's total level. Both measures read every channel and add
 * their powers, so a stereo render counts both sides. The distance function takes either kind of
 * list.
 */
#include "RenderDistance.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace quenvar::test
{
namespace
{
constexpr int fftOrder = 13;
// 8192 samples: at 44100 Hz a bin is about 5.38 Hz wide, so even the lowest band (about 44.2 to
// 55.7 Hz) holds bins 9 and 10.
constexpr int fftSize = 1 << fftOrder;
constexpr int lowestBand = -13, highestBand = 12; // 50 Hz .. 16 kHz
constexpr double frameSeconds = 0.01;
constexpr double silentPower = 1.0e-20; // -200 dB: keeps log10 finite

double toDb (double power)
{
    return 10.0 * std::log10 (std::max (power, silentPower));
}

// Mean power per FFT bin over the stretch, summed over the channels.
std::vector<double> averagePowerSpectrum (const juce::AudioBuffer<float>& sound, int from, int length)
{
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> window ((size_t) fftSize), work ((size_t) fftSize * 2);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / fftSize);

    std::vector<double> power ((size_t) fftSize / 2);
    int segments = 0;
    // Windows overlap by half. A stretch shorter than fftSize gives no segment at all, and the
    // max(1, ...) below then leaves every bin at zero instead of dividing by zero.
    for (int start = from; start + fftSize <= from + length; start += fftSize / 2, ++segments)
        for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        {
            const float* samples = sound.getReadPointer (channel);
            std::fill (work.begin(), work.end(), 0.0f);
            for (int i = 0; i < fftSize; ++i)
                work[(size_t) i] = samples[start + i] * window[(size_t) i];
            // The frequency-only transform leaves magnitudes in the first half of work, and
            // squaring them gives power. work is twice fftSize because the transform needs that
            // room.
            fft.performFrequencyOnlyForwardTransform (work.data(), true);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += (double) work[k] * work[k];
        }

    for (auto& p : power)
        p /= std::max (1, segments);
    return power;
}
} // namespace

std::vector<double> thirdOctaveBandsDb (const juce::AudioBuffer<float>& sound, int from, int length, double sampleRate)
{
    const auto power = averagePowerSpectrum (sound, from, length);
    std::vector<double> bands;
    for (int k = lowestBand; k <= highestBand; ++k)
    {
        // k = 0 is 1000 Hz and k = 3 is 2000 Hz. The edges sit a sixth of an octave either side of
        // the centre, so neighbouring bands meet exactly, and the half-open test counts each bin
        // at most once.
        const double centre = 1000.0 * std::exp2 (k / 3.0);
        const double lo = centre * std::exp2 (-1.0 / 6.0), hi = centre * std::exp2 (1.0 / 6.0);
        double sum = 0.0;
        // Starting at bin 1 leaves the DC term out of every band.
        for (size_t bin = 1; bin < power.size(); ++bin)
        {
            const double frequency = (double) bin * sampleRate / fftSize;
            if (frequency >= lo && frequency < hi)
                sum += power[bin];
        }
        bands.push_back (toDb (sum));
    }
    return bands;
}

std::vector<double> levelEnvelopeDb (const juce::AudioBuffer<float>& sound, int from, int length, double sampleRate)
{
    // At 44100 Hz a frame is 441 samples; at 48000 Hz it is 480.
    const int frame = (int) std::lround (frameSeconds * sampleRate);
    std::vector<double> levels;
    for (int start = from; start + frame <= from + length; start += frame)
    {
        double sum = 0.0;
        for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        {
            const float* samples = sound.getReadPointer (channel);
            for (int i = start; i < start + frame; ++i)
                sum += (double) samples[i] * samples[i];
        }
        levels.push_back (toDb (sum / frame));
    }
    return levels;
}

double levelNormalisedDistanceDb (const std::vector<double>& ours, const std::vector<double>& theirs)
{
    // Each entry is turned back into power and the total is found; then that total's dB is
    // subtracted, so the list's powers sum to 1. For example, a list 6 dB louder than another of
    // the same shape moves down by 6 dB more.
    const auto normalised = [] (std::vector<double> levels)
    {
        double total = 0.0;
        for (const double level : levels)
            total += std::pow (10.0, level / 10.0);
        const double offset = toDb (total);
        for (auto& level : levels)
            level -= offset;
        return levels;
    };
    auto a = normalised (ours), b = normalised (theirs);
    // Lists of unequal length are compared over the shorter one, and an empty list gives a
    // distance of 0.
    const size_t n = std::min (a.size(), b.size());
    if (n == 0)
        return 0.0;

    const double loudest = std::max (*std::max_element (a.begin(), a.end()), *std::max_element (b.begin(), b.end()));
    // For example, if the loudest entry of either list is -2 dB, every entry below -52 dB counts
    // as -52, so two tails at -80 and -120 dB add nothing to the distance.
    const double floor = loudest - distanceFloorDb;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double difference = std::max (a[i], floor) - std::max (b[i], floor);
        sum += difference * difference;
    }
    return std::sqrt (sum / (double) n);
}
} // namespace quenvar::test
