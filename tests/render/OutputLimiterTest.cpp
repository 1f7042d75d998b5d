#include "instrument/OutputLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace quenvar;

namespace
{
constexpr double rate = 48000.0;
const float thresholdGain = juce::Decibels::decibelsToGain (OutputLimiter::thresholdDecibels);
// The ceiling, give or take the rounding of the gain's arithmetic.
const float ceilingGain = juce::Decibels::decibelsToGain (OutputLimiter::ceilingDecibels) * (1.0f + 1.0e-6f);

struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// A stereo signal of `seconds` whose samples `sample (index, channel)` gives.
Stereo make (double seconds, const std::function<float (int, int)>& sample)
{
    const auto length = (size_t) (seconds * rate);
    Stereo signal { std::vector<float> (length), std::vector<float> (length) };
    for (size_t i = 0; i < length; ++i)
    {
        signal.left[i] = sample ((int) i, 0);
        signal.right[i] = sample ((int) i, 1);
    }
    return signal;
}

float sine (int index, double frequency, float decibels)
{
    return juce::Decibels::decibelsToGain (decibels) * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * index / rate);
}

// Uniform noise, each channel its own, whose loudest sample is exactly the
// level asked for.
Stereo noiseAt (float decibels)
{
    const float level = juce::Decibels::decibelsToGain (decibels);
    juce::Random random (11);
    auto signal = make (0.5, [&] (int, int)
                        { return (random.nextFloat() * 2.0f - 1.0f) * level; });
    signal.left[1000] = level;
    signal.right[2000] = -level;
    return signal;
}

struct Limited
{
    Stereo output;
    int latency = 0;
    int64_t touched = 0;
};

// Feeds the whole of `input` in blocks of `blockSize`, then a latency's worth
// of silence so that all of it comes out.
Limited limit (const Stereo& input, int blockSize, double sampleRate = rate)
{
    OutputLimiter limiter;
    limiter.prepare (sampleRate);
    Limited result;
    result.latency = limiter.getLatencySamples();

    auto padded = input;
    padded.left.resize (input.size() + (size_t) result.latency, 0.0f);
    padded.right.resize (input.size() + (size_t) result.latency, 0.0f);
    result.output = padded;

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (size_t start = 0; start < padded.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, padded.size() - start);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, padded.left.data() + start, n);
        buffer.copyFrom (1, 0, padded.right.data() + start, n);
        limiter.process (buffer);
        std::copy_n (buffer.getReadPointer (0), n, result.output.left.data() + start);
        std::copy_n (buffer.getReadPointer (1), n, result.output.right.data() + start);
    }
    result.touched = limiter.getSamplesTouched();
    return result;
}

float peakOf (const Stereo& signal)
{
    float peak = 0.0f;
    for (size_t i = 0; i < signal.size(); ++i)
        peak = std::max ({ peak, std::abs (signal.left[i]), std::abs (signal.right[i]) });
    return peak;
}

// The gain the limiter gave input sample `i` (on the left channel), where
// that sample is loud enough to tell.
bool gainAt (const Stereo& input, const Limited& limited, size_t i, float& gain)
{
    if (std::abs (input.left[i]) < 0.02f)
        return false;
    gain = limited.output.left[i + (size_t) limited.latency] / input.left[i];
    return true;
}

struct Case
{
    const char* name;
    Stereo signal;
};
} // namespace

TEST (OutputLimiter, SignalsAtOrBelowTheThresholdComeOutDelayedBitForBit)
{
    const Case cases[] = {
        { "sine at -1.5 dBFS", make (0.5, [] (int i, int channel)
                                     { return sine (i, channel == 0 ? 997.0 : 1201.0, -1.5f); }) },
        { "noise peaking at -1.01 dBFS", noiseAt (-1.01f) },
        { "square wave exactly at the threshold", make (0.2, [] (int i, int)
                                                        { return (i / 40) % 2 == 0 ? thresholdGain : -thresholdGain; }) },
        { "silence", make (0.2, [] (int, int)
                           { return 0.0f; }) },
    };

    for (const auto& c : cases)
    {
        ASSERT_LE (peakOf (c.signal), thresholdGain) << c.name;
        const auto limited = limit (c.signal, 512);
        ASSERT_GT (limited.latency, 0);
        const auto latency = (size_t) limited.latency;

        EXPECT_EQ (limited.touched, 0) << c.name;
        for (size_t i = 0; i < latency; ++i)
            ASSERT_EQ (limited.output.left[i], 0.0f) << c.name << ": nothing comes out before the latency";

        // Compared as floats, exactly: a gain of 1 multiplied in could still
        // pass this, but any other arithmetic on the samples would not.
        for (size_t i = 0; i < c.signal.size(); ++i)
        {
            ASSERT_EQ (limited.output.left[i + latency], c.signal.left[i]) << c.name << " at " << i;
            ASSERT_EQ (limited.output.right[i + latency], c.signal.right[i]) << c.name << " at " << i;
        }
    }
}

TEST (OutputLimiter, LoudSignalsNeverPassTheCeilingYetReachNearIt)
{
    const Case cases[] = {
        { "sine at +12 dBFS", make (0.5, [] (int i, int)
                                    { return sine (i, 440.0, 12.0f); }) },
        { "one sample at +20 dB in silence", make (0.2, [] (int i, int channel)
                                                   { return i == 4000 && channel == 0 ? 10.0f : 0.0f; }) },
        { "square burst at +6 dBFS", make (0.3, [] (int i, int)
                                           { return i >= 4800 && i < 7200 ? ((i / 120) % 2 == 0 ? 2.0f : -2.0f) : 0.0f; }) },
        { "loud right channel, quiet left", make (0.3, [] (int i, int channel)
                                                  { return sine (i, 330.0, channel == 0 ? -20.0f : 9.0f); }) },
        { "just over the threshold", make (0.3, [] (int i, int)
                                           { return sine (i, 440.0, -0.5f); }) },
    };

    for (const auto& c : cases)
    {
        const auto limited = limit (c.signal, 512);
        const float peak = peakOf (limited.output);
        EXPECT_LE (peak, 1.0f) << c.name;
        EXPECT_LE (peak, ceilingGain) << c.name;
        EXPECT_GT (peak, thresholdGain) << c.name << ": it should limit, not silence";
        EXPECT_GT (limited.touched, 0) << c.name;
    }
}

// One gain for both channels: a loud right channel turns the quiet left one
// down by the same amount, so the stereo image stays where it was.
TEST (OutputLimiter, BothChannelsShareOneGain)
{
    const auto input = make (0.3, [] (int i, int channel)
                             { return sine (i, 330.0, channel == 0 ? -20.0f : 9.0f); });
    const auto limited = limit (input, 256);
    const auto latency = (size_t) limited.latency;

    int compared = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (std::abs (input.left[i]) < 0.02f)
            continue;
        const float leftGain = limited.output.left[i + latency] / input.left[i];
        const float rightGain = limited.output.right[i + latency] / input.right[i];
        ASSERT_NEAR (leftGain, rightGain, 1.0e-5f) << "at " << i;
        ++compared;
    }
    EXPECT_GT (compared, 1000);
}

// A quiet sine that turns 24 dB louder at once, then quiet again. The gain
// must be down before the first loud sample leaves, glide there by steps of
// at most 1 / (latency + 1) (a limiter without look-ahead would drop from
// 1 to 1/4 in one sample: a click), and come back to exactly 1 after the
// burst, smoothly.
TEST (OutputLimiter, TheGainGlidesInBeforeABurstAndBackAfterIt)
{
    constexpr int burstStart = 9600, burstEnd = 19200;
    const auto input = make (0.8, [] (int i, int)
                             { return sine (i, 440.0, i >= burstStart && i < burstEnd ? 12.0f : -12.0f); });
    const auto limited = limit (input, 512);
    const float largestStep = 1.0f / (float) (limited.latency + 1) + 1.0e-5f;

    float previous = 1.0f;
    bool havePrevious = false;
    float smallest = 1.0f;
    for (size_t i = 0; i < input.size(); ++i)
    {
        float gain = 1.0f;
        if (! gainAt (input, limited, i, gain))
        {
            havePrevious = false;
            continue;
        }
        if (havePrevious)
        {
            ASSERT_LE (std::abs (gain - previous), largestStep) << "a jump in the gain at " << i;
        }
        previous = gain;
        havePrevious = true;
        smallest = std::min (smallest, gain);
    }
    EXPECT_LT (smallest, 0.3f) << "the burst should have been turned down about 12 dB";

    // Looking ahead, the gain is already falling on the quiet samples just
    // before the burst.
    float gain = 1.0f;
    size_t beforeBurst = burstStart - 1;
    while (! gainAt (input, limited, beforeBurst, gain))
        --beforeBurst;
    EXPECT_LT (gain, 1.0f);
    EXPECT_GT (beforeBurst, (size_t) (burstStart - limited.latency));

    // A quarter second after the burst the quiet sine is the input again,
    // bit for bit.
    const auto latency = (size_t) limited.latency;
    for (size_t i = burstEnd + 12000; i < input.size(); ++i)
        ASSERT_EQ (limited.output.left[i + latency], input.left[i]) << "at " << i;
}

TEST (OutputLimiter, TheOutputDoesNotDependOnTheBlockSize)
{
    juce::Random random (5);
    const auto input = make (0.6, [&] (int i, int channel)
                             {
        const float level = i < 8000 ? -6.0f : (i < 16000 ? 10.0f : -3.0f);
        const float spike = i == 20000 ? 8.0f : 0.0f;
        return sine (i, channel == 0 ? 523.0 : 659.0, level) + spike + random.nextFloat() * 0.01f; });

    const auto reference = limit (input, 512);
    ASSERT_GT (reference.touched, 0);
    for (const int blockSize : { 1, 17, 100, 4096 })
    {
        const auto limited = limit (input, blockSize);
        EXPECT_EQ (limited.output.left, reference.output.left) << "blocks of " << blockSize;
        EXPECT_EQ (limited.output.right, reference.output.right) << "blocks of " << blockSize;
        EXPECT_EQ (limited.touched, reference.touched) << "blocks of " << blockSize;
    }
}

// The latency is the look-ahead at the rate, rounded, and an impulse comes
// out exactly that late.
TEST (OutputLimiter, TheLatencyIsTheLookAheadAtTheRate)
{
    struct RateCase
    {
        double sampleRate;
        int latency;
    };
    for (const auto c : { RateCase { 44100.0, 66 }, RateCase { 48000.0, 72 }, RateCase { 96000.0, 144 } })
    {
        auto impulse = make (0.01, [] (int i, int)
                             { return i == 5 ? 0.5f : 0.0f; });
        const auto limited = limit (impulse, 64, c.sampleRate);
        EXPECT_EQ (limited.latency, c.latency) << c.sampleRate;
        const auto& out = limited.output.left;
        const auto at = std::find_if (out.begin(), out.end(), [] (float x)
                                      { return x != 0.0f; })
                        - out.begin();
        EXPECT_EQ (at, 5 + c.latency) << c.sampleRate;
    }
}

// The knee: exactly 1 up to the threshold, then falling steadily, and what
// it leaves of any magnitude stays under the ceiling.
TEST (OutputLimiter, TheKneeBendsTowardsTheCeiling)
{
    EXPECT_EQ (OutputLimiter::gainFor (0.0f), 1.0f);
    EXPECT_EQ (OutputLimiter::gainFor (thresholdGain), 1.0f);

    float previousLevel = thresholdGain;
    for (float decibels = -0.99f; decibels < 60.0f; decibels += 0.01f)
    {
        const float magnitude = juce::Decibels::decibelsToGain (decibels);
        const float level = magnitude * OutputLimiter::gainFor (magnitude);
        ASSERT_LT (OutputLimiter::gainFor (magnitude), 1.0f) << decibels;
        ASSERT_LE (level, ceilingGain) << decibels;
        ASSERT_GE (level, previousLevel * 0.99999f) << "a louder input should never come out quieter, at " << decibels;
        previousLevel = level;
    }
}
