#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::measure
{
// Measurements of rendered sound, so that the tests and the validator state
// what is heard rather than how the code computes it, and hear alike. All
// take a pointer and a sample count.

// The fundamental of a periodic signal, from the times of its rising zero
// crossings (interpolated between samples). 0 when fewer than two crossings.
double fundamentalFrequency (const float* samples, int numSamples, double sampleRate);

// The amplitude of the sinusoid at `frequency`, from a Hann-windowed Fourier
// sum at that one frequency: a steady sine of amplitude A reads A, a tone more
// than two window-lengths' worth of cycles away reads nearly 0. Tells the
// notes of a chord apart.
double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate);
// The same over one channel of a buffer, from a sample position to its end.
double toneAmplitude (const juce::AudioBuffer<float>& sound, int channel, int from, double frequency, double sampleRate);
// The fundamental of a periodic but harmonically rich signal near
// `expectedHz` (within a major third), from the highest normalised
// autocorrelation peak, refined between lags. Robust where zero crossings
// are not: strong overtones do not fool it.
double periodicPitch (const float* samples, int numSamples, double sampleRate, double expectedHz);

// The fundamental near `expectedHz` (within a minor third) of a harmonic
// tone, fine enough to tell hundredths of a cent over half a second of a
// steady note: the tone band-passed around it, so that overtones, rumble and
// a brighter or darker render of the same note do not move its zero
// crossings, then timed by them. The filters' first 50 ms are not counted.
double bandPassedFundamental (const float* samples, int numSamples, double sampleRate, double expectedHz);

float rms (const float* samples, int numSamples);
float peak (const float* samples, int numSamples);

// RMS of consecutive windows of `window` samples (a partial last window is
// dropped): the loudness over time.
std::vector<float> levelEnvelope (const float* samples, int numSamples, int window);

// The largest difference between neighbouring samples: a click shows as a
// jump far above what the sound's own slope gives.
float largestStep (const float* samples, int numSamples);

// The first / last sample whose magnitude exceeds the threshold, or -1.
int firstSampleAbove (const float* samples, int numSamples, float threshold);
int lastSampleAbove (const float* samples, int numSamples, float threshold);

// The first sample at or after `from` whose value is at or above / at or
// below the level, or -1. For signals that move one way (an envelope).
int firstSampleReaching (const float* samples, int numSamples, float level, int from = 0);
int firstSampleFallingTo (const float* samples, int numSamples, float level, int from = 0);

// The gain in dB from `input` to `output` (the input filtered, not
// necessarily sample-aligned) at each of `frequencies`: the ratio of their
// power spectra from Hann-windowed segments of 16384 samples, summed over the
// bins within 1/48 octave of each frequency. Noise in, filter response out.
std::vector<double> transferDb (const float* input, const float* output, int numSamples, double sampleRate, const std::vector<double>& frequencies);

// The spectral centroid in hertz (power-weighted mean frequency) of one
// Hann-windowed frame of `numSamples` (a power of two): how bright a sound is.
double spectralCentroid (const float* samples, int numSamples, double sampleRate);

// What a harmonic tone holds besides its harmonics (interpolation images,
// aliases, noise), relative to its fundamental, from one Blackman-Harris-
// windowed frame of `numSamples` (a power of two): the power of every bin
// more than eight bins from a multiple of `fundamentalHz` (and from 0 Hz),
// summed, and the single strongest such bin, against the fundamental's
// bins and its strongest bin. The window's side lobes lie 92 dB down, so
// levels to about -90 dB are told apart.
struct InharmonicLevels
{
    double totalDb = 0.0;
    double strongestDb = 0.0;
};
InharmonicLevels inharmonicLevels (const float* samples, int numSamples, double sampleRate, double fundamentalHz);

// Whether every sample is finite, and whether any is a non-zero denormal.
bool allFinite (const juce::AudioBuffer<float>& buffer);
bool hasDenormals (const juce::AudioBuffer<float>& buffer);

// Whether every sample of every channel is exactly zero.
bool isSilent (const juce::AudioBuffer<float>& buffer);
} // namespace quenvar::measure
