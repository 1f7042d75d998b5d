#include "voice/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quenvar;

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 32;

// Steady-state gain in dB of a filter set to (cents, centibels) for a sine
// at `frequency`, its coefficients set once per block as the voice will.
double gainDb (float cents, float resonanceCb, double frequency, VoiceFilter::Response response = VoiceFilter::Response::lowpass2Pole)
{
    VoiceFilter filter;
    filter.reset();
    const int n = (int) (rate * 0.4);
    std::vector<float> signal ((size_t) n);
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = (float) std::sin (2.0 * M_PI * frequency * i / rate);

    for (int i = 0; i < n; i += block)
    {
        filter.setResponse (cents, resonanceCb, rate, true, response);
        filter.process (signal.data() + i, std::min (block, n - i));
    }

    double sum = 0.0;
    for (int i = n / 2; i < n; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return 20.0 * std::log10 (std::sqrt (sum / (n - n / 2)) * std::sqrt (2.0));
}

// The lowest frequency, on a 1/96-octave grid above 20 Hz, where the gain is
// 3 dB below its value at 20 Hz.
double minus3dbPoint (float cents)
{
    const double reference = gainDb (cents, 0.0f, 20.0);
    for (double f = 20.0; f < 20000.0; f *= std::exp2 (1.0 / 96.0))
        if (gainDb (cents, 0.0f, f) <= reference - 3.0)
            return f;
    return 0.0;
}
} // namespace

TEST (VoiceFilter, CutoffFollowsTheStandardsCentsToHertz)
{
    EXPECT_NEAR (VoiceFilter::cutoffHz (6900.0f), 440.0f, 0.2f);
    EXPECT_NEAR (VoiceFilter::cutoffHz (13500.0f), 19912.0f, 5.0f);
    EXPECT_NEAR (VoiceFilter::cutoffHz (0.0f), 8.176f, 1e-3f);
}

TEST (VoiceFilter, MinusThreeDecibelsAtTheCutoff)
{
    for (const float cents : { 5000.0f, 7000.0f, 9000.0f, 11000.0f, 12500.0f })
    {
        const double expected = VoiceFilter::cutoffHz (cents);
        const double measured = minus3dbPoint (cents);
        EXPECT_NEAR (std::log2 (measured / expected) * 12.0, 0.0, 0.5) << cents << " cents: " << measured << " Hz";
    }
}

TEST (VoiceFilter, ResonancePeaksAboveTheDcGain)
{
    struct Case
    {
        float resonanceCb;
        double peakDb; // FluidSynth's reading: the resonance less 3.01 dB is the Q
    };
    const Case cases[] = { { 0.0f, 0.0 }, { 100.0f, 7.2 }, { 200.0f, 17.0 } };

    const float cents = 8000.0f;
    for (const auto& c : cases)
    {
        const double dc = gainDb (cents, c.resonanceCb, 20.0);
        double highest = -100.0;
        for (double f = 100.0; f < 8000.0; f *= std::exp2 (1.0 / 96.0))
            highest = std::max (highest, gainDb (cents, c.resonanceCb, f));
        EXPECT_NEAR (highest - dc, c.peakDb, 0.6) << c.resonanceCb;
    }
}

TEST (VoiceFilter, OpenUnmodulatedFilterIsBypassed)
{
    struct Case
    {
        float cents, resonanceCb;
        bool modulated, bypassed;
    };
    const Case cases[] = {
        { 13500.0f, 0.0f, false, true },
        { 14000.0f, 0.0f, false, true },
        { 13500.0f, 0.0f, true, false },
        { 13500.0f, 10.0f, false, false },
        { 13499.0f, 0.0f, false, false },
    };

    for (const auto& c : cases)
    {
        VoiceFilter filter;
        filter.setResponse (c.cents, c.resonanceCb, rate, c.modulated);
        EXPECT_EQ (filter.isBypassed(), c.bypassed) << c.cents << " " << c.resonanceCb << " " << c.modulated;

        std::vector<float> samples { 1.0f, -0.5f, 0.25f, 0.0f, 0.75f };
        const auto before = samples;
        filter.process (samples.data(), (int) samples.size());
        EXPECT_EQ (samples == before, c.bypassed);
    }
}

TEST (VoiceFilter, ResetClearsTheTail)
{
    VoiceFilter filter;
    filter.setResponse (6000.0f, 200.0f, rate, true);
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    filter.process (impulse.data(), 64);

    filter.reset();
    std::vector<float> silence (64, 0.0f);
    filter.process (silence.data(), 64);
    for (float s : silence)
        ASSERT_EQ (s, 0.0f);
}

// The responses SFZ regions choose, at a 1 kHz cutoff (or centre): gain in
// dB a decade below, at, and a decade above it (the two-pole slopes steepen
// towards the top, as the bilinear transform bends them; a notch is at
// least as deep as given).
TEST (VoiceFilter, EachResponseShapesItsBand)
{
    using R = VoiceFilter::Response;
    struct Case
    {
        const char* what;
        R response;
        double below, at, above; // expected dB
        double tolerance;
    };
    const Case cases[] = {
        { "two-pole low-pass", R::lowpass2Pole, 0.0, -3.0, -43.3, 1.5 },
        { "one-pole low-pass", R::lowpass1Pole, 0.0, -3.0, -20.0, 1.5 },
        { "two-pole high-pass", R::highpass2Pole, -40.0, -3.0, 0.0, 1.5 },
        { "one-pole high-pass", R::highpass1Pole, -20.0, -3.0, 0.0, 1.5 },
        { "band-pass", R::bandpass2Pole, -17.0, 0.0, -18.6, 1.5 },
        { "band-reject", R::bandreject2Pole, 0.0, -60.0, 0.0, 1.5 },
    };

    const float cents = 1200.0f * std::log2 (1000.0f / 8.176f);
    for (const auto& c : cases)
    {
        EXPECT_NEAR (gainDb (cents, 0.0f, 100.0, c.response), c.below, c.tolerance) << c.what;
        if (c.response == R::bandreject2Pole)
            EXPECT_LT (gainDb (cents, 0.0f, 1000.0, c.response), c.at) << c.what;
        else
            EXPECT_NEAR (gainDb (cents, 0.0f, 1000.0, c.response), c.at, c.tolerance) << c.what;
        EXPECT_NEAR (gainDb (cents, 0.0f, 10000.0, c.response), c.above, c.tolerance) << c.what;

        // Only a low-pass is ever open.
        VoiceFilter open;
        open.setResponse (VoiceFilter::openCents, 0.0f, rate, false, c.response);
        EXPECT_EQ (open.isBypassed(), c.response == R::lowpass2Pole || c.response == R::lowpass1Pole) << c.what;
    }
}

// Runs filtered several samples at a time (eight at a time where the
// processor allows) give what a sample at a time gives, for every response,
// across coefficient changes, resonance and runs that are no multiple of
// four.
TEST (VoiceFilter, RunsFilterLikeSingleSamples)
{
    using R = VoiceFilter::Response;
    const R responses[] = { R::lowpass2Pole, R::lowpass1Pole, R::highpass2Pole, R::highpass1Pole, R::bandpass2Pole, R::bandreject2Pole };
    const int runs[] = { 32, 4, 7, 64, 1, 13 };

    for (const auto response : responses)
    {
        VoiceFilter byRuns, bySamples;
        byRuns.reset();
        bySamples.reset();
        std::vector<float> input (4096), output (input.size()), reference (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (float) (10000.0 * std::sin (0.05 * (double) i) + 3000.0 * std::sin (1.3 * (double) i));
        output = input;
        reference = input;

        size_t at = 0;
        for (int r = 0; at < input.size(); ++r)
        {
            const int n = std::min (runs[r % 6], (int) (input.size() - at));
            // A cutoff sweeping 300 Hz to 12 kHz, resonance up to 20 dB.
            const float cents = 6600.0f + 5400.0f * (float) std::sin (0.01 * r);
            const float resonance = 100.0f + 100.0f * (float) std::sin (0.03 * r);
            byRuns.setResponse (cents, resonance, rate, true, response);
            bySamples.setResponse (cents, resonance, rate, true, response);
            byRuns.process (output.data() + at, n);
            for (int i = 0; i < n; ++i)
                bySamples.process (reference.data() + at + (size_t) i, 1);
            at += (size_t) n;
        }

        float worst = 0.0f;
        for (size_t i = 0; i < input.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - reference[i]));
        EXPECT_LT (worst, 1.0e-3f) << "response " << (int) response << " (signal peaks near 13000)";
    }
}

// A response set ahead, while the block before it is still to be filtered,
// gives what setting it at the block's start gives: the block being
// filtered keeps its own response until the next one starts, and a block
// with no new response keeps the last.
TEST (VoiceFilter, AResponseSetAheadTakesEffectAtTheNextBlock)
{
    using R = VoiceFilter::Response;
    for (const auto response : { R::lowpass2Pole, R::highpass2Pole, R::lowpass1Pole, R::bandpass2Pole })
    {
        VoiceFilter atStart, ahead;
        atStart.reset();
        ahead.reset();
        std::vector<float> input (64 * 40);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (float) (10000.0 * std::sin (0.05 * (double) i) + 3000.0 * std::sin (1.3 * (double) i));
        auto expected = input, output = input;

        // Every third block keeps the cutoff of the one before.
        const auto centsOf = [] (int block)
        { return 6600.0f + 3000.0f * (float) std::sin (0.3 * (block - block % 3 / 2)); };
        ahead.setResponse (centsOf (0), 150.0f, rate, true, response);
        for (int block = 0; block < 40; ++block)
        {
            float* const expectedRun = expected.data() + block * 64;
            float* const run = output.data() + block * 64;
            atStart.setResponse (centsOf (block), 150.0f, rate, true, response);
            atStart.process (expectedRun, 64);

            if (block + 1 < 40 && centsOf (block + 1) != centsOf (block))
                ahead.setNextResponse (centsOf (block + 1), 150.0f, rate, response);
            ahead.process (run, 64);
            ahead.startNextBlock();
        }
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[i], expected[i]) << "response " << (int) response << ", sample " << i;
    }
}
