#include "OutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
const float thresholdGain = juce::Decibels::decibelsToGain (OutputLimiter::thresholdDecibels);
constexpr float kneeDecibels = OutputLimiter::ceilingDecibels - OutputLimiter::thresholdDecibels;

// The release aims this far above 1 and stops at 1, so it arrives in a
// finite time: aimed at 1 itself it would creep on for ever, each gain a
// hair below 1 still counted as a touched sample and keeping the output
// from being the input again.
constexpr float releaseOvershoot = 0.05f;
} // namespace

// Above the threshold the output level follows an exponential knee in
// decibels: it leaves the threshold at the input's own slope and reaches
// towards the ceiling without ever arriving, so a sample just over the
// threshold is barely touched and no input, however loud, passes the ceiling.
float OutputLimiter::gainFor (float magnitude) noexcept
{
    if (! (magnitude > thresholdGain))
        return 1.0f;

    const float input = 20.0f * std::log10 (magnitude);
    const float output = thresholdDecibels + kneeDecibels * (1.0f - std::exp ((thresholdDecibels - input) / kneeDecibels));
    return std::pow (10.0f, (output - input) / 20.0f);
}

void OutputLimiter::prepare (double sampleRate)
{
    latency = std::max (1, juce::roundToInt (lookAheadSeconds * sampleRate));
    reportedLatency.store (latency, std::memory_order_relaxed);
    window = latency + 1;
    releaseCoefficient = (float) (1.0 - std::exp (-1.0 / (releaseSeconds * sampleRate)));

    for (auto& channel : delay)
        channel.assign ((size_t) latency, 0.0f);
    candidates.assign ((size_t) window, Candidate { 1.0f, 0 });
    reductions.assign ((size_t) window, 0.0f);

    samplesTouched.store (0, std::memory_order_relaxed);
    reset();
}

void OutputLimiter::reset() noexcept
{
    for (auto& channel : delay)
        std::fill (channel.begin(), channel.end(), 0.0f);
    delayIndex = 0;

    firstCandidate = 0;
    numCandidates = 0;
    sampleIndex = 0;

    released = 1.0f;

    std::fill (reductions.begin(), reductions.end(), 0.0f);
    reductionIndex = 0;
    reductionSum = 0.0;
    numReducing = 0;

    lastInputPeak = 0.0f;
}

// Each sample goes in one at a time, so the output does not depend on how
// the host cuts the stream into blocks. Where the gain is exactly 1 the
// delayed sample is copied, not multiplied.
void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    lastInputPeak = 0.0f;
    if (latency == 0 || numChannels == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    float* delayedLeft = delay[0].data();
    float* delayedRight = delay[1].data();
    int64_t touched = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inLeft = left[i];
        const float inRight = right != nullptr ? right[i] : 0.0f;
        const float magnitude = std::max (std::abs (inLeft), std::abs (inRight));
        lastInputPeak = std::max (lastInputPeak, magnitude);

        const float gain = nextGain (magnitude);
        const float outLeft = delayedLeft[delayIndex];
        const float outRight = delayedRight[delayIndex];
        delayedLeft[delayIndex] = inLeft;
        delayedRight[delayIndex] = inRight;
        if (++delayIndex == latency)
            delayIndex = 0;

        if (gain < 1.0f)
        {
            ++touched;
            left[i] = outLeft * gain;
            if (right != nullptr)
                right[i] = outRight * gain;
        }
        else
        {
            left[i] = outLeft;
            if (right != nullptr)
                right[i] = outRight;
        }
    }

    if (touched > 0)
        samplesTouched.fetch_add (touched, std::memory_order_relaxed);
}

// The gain for the sample leaving the delay now, which entered it one
// latency ago. Holding the smallest gain wanted over a window of
// latency + 1 samples, then averaging the window, makes a ramp whose every
// step is at most 1 / window and which is already down to what the sample
// leaving now asked for: each of the values averaged holds that sample's own
// gain or less.
float OutputLimiter::nextGain (float magnitude) noexcept
{
    return rampedGain (releasedGain (heldGain (gainFor (magnitude))));
}

float OutputLimiter::heldGain (float wanted) noexcept
{
    const auto capacity = (int) candidates.size();

    while (numCandidates > 0 && candidates[(size_t) firstCandidate].sample <= sampleIndex - window)
    {
        firstCandidate = (firstCandidate + 1) % capacity;
        --numCandidates;
    }
    while (numCandidates > 0 && candidates[(size_t) ((firstCandidate + numCandidates - 1) % capacity)].gain >= wanted)
        --numCandidates;

    candidates[(size_t) ((firstCandidate + numCandidates) % capacity)] = { wanted, sampleIndex };
    ++numCandidates;
    ++sampleIndex;
    return candidates[(size_t) firstCandidate].gain;
}

// Falls at once (the ramp after it makes the fall smooth) and rises
// exponentially, never above the gain held.
float OutputLimiter::releasedGain (float held) noexcept
{
    if (held <= released)
        released = held;
    else
        released = std::min (held, released + (held + releaseOvershoot - released) * releaseCoefficient);
    return released;
}

float OutputLimiter::rampedGain (float gain) noexcept
{
    const float reduction = 1.0f - gain;
    const float leaving = reductions[(size_t) reductionIndex];
    reductions[(size_t) reductionIndex] = reduction;
    if (++reductionIndex == window)
        reductionIndex = 0;

    numReducing += (reduction > 0.0f ? 1 : 0) - (leaving > 0.0f ? 1 : 0);
    if (numReducing == 0)
    {
        // Exactly 1 again: no rounding left over from the sum.
        reductionSum = 0.0;
        return 1.0f;
    }
    reductionSum += (double) reduction - (double) leaving;
    return (float) juce::jlimit (0.0, 1.0, 1.0 - reductionSum / window);
}
} // namespace quenvar
