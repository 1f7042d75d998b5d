#include "RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
constexpr int numBlocks = 12;

// The constant instrument (0.5 of full scale) held from the first block at
// `gain`, with the reverb at its default, through a processor with the
// limiter on or off.
juce::AudioBuffer<float> renderHeldNote (bool limiterOn, float gain, int64_t& touched, int& latency)
{
    RenderRig rig;
    rig.processor.setLimiterOn (limiterOn);
    loadBankFile (rig.processor, constantInstrument());
    rig.setParameter ("gain", gain);
    const auto sound = rig.blocks (numBlocks, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100 } });
    touched = rig.processor.getInstrument().getSamplesLimited();
    latency = rig.processor.getLatencySamples();
    return sound;
}
} // namespace

// Under -1 dBFS the processor with its limiter is the processor without it,
// later by exactly the latency it reports, to the bit.
TEST (LimiterPath, QuietOutputIsTheUnlimitedOutputLaterByTheReportedLatency)
{
    int64_t touched = 0;
    int latency = 0, noLatency = -1;
    const auto plain = renderHeldNote (false, -3.0f, touched, noLatency);
    const auto limited = renderHeldNote (true, -3.0f, touched, latency);
    EXPECT_EQ (noLatency, 0);
    ASSERT_EQ (latency, 72);
    EXPECT_EQ (touched, 0);
    ASSERT_LT (plain.getMagnitude (0, plain.getNumSamples()), juce::Decibels::decibelsToGain (-1.0f));
    ASSERT_GT (plain.getMagnitude (0, plain.getNumSamples()), 0.1f);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ (limited.getSample (channel, i), 0.0f);
        for (int i = latency; i < limited.getNumSamples(); ++i)
            ASSERT_EQ (limited.getSample (channel, i), plain.getSample (channel, i - latency)) << "channel " << channel << " at " << i;
    }
}

// At +12 dB the note would come out at twice full scale; through the limiter
// it stays under it, held near the ceiling rather than turned far down.
TEST (LimiterPath, LoudOutputStaysUnderFullScale)
{
    int64_t touched = 0;
    int latency = 0;
    const auto plain = renderHeldNote (false, 12.0f, touched, latency);
    ASSERT_GT (plain.getMagnitude (0, plain.getNumSamples()), 1.5f);

    const auto limited = renderHeldNote (true, 12.0f, touched, latency);
    EXPECT_LE (limited.getMagnitude (0, limited.getNumSamples()), 1.0f);
    EXPECT_GT (std::abs (limited.getSample (0, limited.getNumSamples() - 1)), 0.9f);
    EXPECT_GT (touched, 0);
}
