#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace quenvar
{
// The instrument's last stage: a stereo-linked peak limiter, so that dense
// music at the default gain never reaches full scale.
//
// Below the threshold (-1 dBFS) it is not there: a signal whose samples all
// stay at or below it comes out sample for sample as it went in, delayed by
// the latency, bit for bit. Above it, a knee bends the level towards the
// ceiling (-0.3 dBFS), which no output sample exceeds by more than the
// rounding of a float, however loud the input: full scale is never reached. The gain looks ahead: it starts falling one latency before the peak
// that asks for it, in a straight ramp, so that it is already down when the
// peak arrives, and it recovers with a smooth release of some tens of ms. A
// gain change is thus spread over the whole ramp, never taken in one step.
//
// The latency is the same whether the limiter acts or not, so a host can be
// told it once. Everything but prepare is allocation-free and noexcept.
class OutputLimiter
{
public:
    // Where it starts acting, and the level its output never exceeds. The
    // ceiling stays a little under full scale so that what a converter or a
    // resampler rebuilds between the samples of a limited signal, and the
    // rounding to a 16-bit file, keep clear of full scale too.
    static constexpr float thresholdDecibels = -1.0f;
    static constexpr float ceilingDecibels = -0.3f;

    // How far it looks ahead, which is its latency and the length of its
    // attack ramp, and the time constant of its release.
    static constexpr double lookAheadSeconds = 0.0015;
    static constexpr double releaseSeconds = 0.05;

    static constexpr int maxChannels = 2;

    // Sizes the delay for `sampleRate` and starts empty, with the count of
    // samples touched at 0. Not on the audio thread.
    void prepare (double sampleRate);

    // Empties the delay and lets the gain back to 1, keeping the count.
    void reset() noexcept;

    // Limits the first one or two channels of `buffer` in place (a third
    // and further channels are left as they are).
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The delay every sample goes through, in samples at the prepared rate;
    // 0 before prepare.
    int getLatencySamples() const noexcept { return reportedLatency.load (std::memory_order_relaxed); }

    // How many samples since prepare came out with a gain below 1.
    int64_t getSamplesTouched() const noexcept { return samplesTouched.load (std::memory_order_relaxed); }

    // The largest magnitude among the input samples of the last block.
    float getLastInputPeak() const noexcept { return lastInputPeak; }

    // The gain that brings a stereo peak of `magnitude` to the level the
    // knee gives it: exactly 1 up to the threshold.
    static float gainFor (float magnitude) noexcept;

private:
    float nextGain (float magnitude) noexcept;
    float heldGain (float wanted) noexcept;
    float releasedGain (float held) noexcept;
    float rampedGain (float released) noexcept;

    int latency = 0;
    // The same, for any thread to read: a host may ask for the latency (or
    // restore a state that turns the limiter on) while another thread
    // prepares.
    std::atomic<int> reportedLatency { 0 };
    // The length of the look-ahead window: latency + 1 samples.
    int window = 1;
    float releaseCoefficient = 1.0f;

    // The delay: `latency` samples a channel, read and written at `delayIndex`.
    std::vector<float> delay[maxChannels];
    int delayIndex = 0;

    // The smallest gain wanted over the window: a queue of candidates, each
    // smaller than the ones after it, with the sample it was wanted at.
    struct Candidate
    {
        float gain;
        int64_t sample;
    };
    std::vector<Candidate> candidates;
    int firstCandidate = 0;
    int numCandidates = 0;
    int64_t sampleIndex = 0;

    float released = 1.0f;

    // The ramp: the window's released gains, kept as what each takes off 1,
    // their sum, and how many take anything off at all.
    std::vector<float> reductions;
    int reductionIndex = 0;
    double reductionSum = 0.0;
    int numReducing = 0;

    float lastInputPeak = 0.0f;
    std::atomic<int64_t> samplesTouched { 0 };
};
} // namespace quenvar
