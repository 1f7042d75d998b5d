/*
 * These tests check a voice's output gain. They cover pan, the velocity curve with region
 * attenuation, a silent but running zero-velocity note, and that voices add into the output buffer
 * rather than overwrite it. Each case builds a bank with one looping constant table, plays key 60,
 * and compares each channel's steady RMS with the table's own level.
 */
#include "measure/SoundMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// This is the table's level as a float, used as unity gain, so a measured gain of 1.0 means the
// voice leaves the level unchanged.
constexpr float tableLevel = 16384.0f / 32768.0f;

std::shared_ptr<SF2File> constantBank (float pan, float attenuation)
{
    SyntheticBank bank;
    const int table = bank.addTable (constantTable (4800, 0.5f));
    Region region;
    // The loop spans the whole 4800-frame table, so the constant sounds steadily for as long as
    // the key is held.
    region.loopStart = 0;
    region.loopEnd = 4800;
    region.loopMode = 1;
    region.pan = pan;
    region.attenuation = attenuation;
    bank.addInstrument ("Constant", 0, 0, { { table, region } });
    return bank.build();
}

// The steady level of each channel relative to the table's own level.
std::vector<float> channelGains (const juce::AudioBuffer<float>& sound)
{
    std::vector<float> gains;
    for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        gains.push_back (rms (sound.getReadPointer (channel, 1000), 1000) / tableLevel);
    return gains;
}

std::vector<float> gainsFor (float pan, float attenuation, float velocity, int numChannels)
{
    VoiceRig rig (constantBank (pan, attenuation));
    // This calls synth.noteOn directly with a 0..1 velocity on MIDI channel 1.
    rig.synth.noteOn (1, 60, velocity);
    return channelGains (rig.render (2048, numChannels));
}
} // namespace

TEST (VoiceLevel, PanLowersOnlyTheFarSide)
{
    struct Case
    {
        float pan, left, right;
    };
    // Pan only lowers the far side: at -25 the right side is at half. Values past ±50 act like
    // ±50, as the 80 case shows.
    const Case cases[] = {
        { -50.0f, 1.0f, 0.0f },
        { -25.0f, 1.0f, 0.5f },
        { 0.0f, 1.0f, 1.0f },
        { 25.0f, 0.5f, 1.0f },
        { 50.0f, 0.0f, 1.0f },
        { 80.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto gains = gainsFor (c.pan, 0.0f, 1.0f, 2);
        EXPECT_NEAR (gains[0], c.left, 1.0e-4f) << "pan " << c.pan;
        EXPECT_NEAR (gains[1], c.right, 1.0e-4f) << "pan " << c.pan;

        const auto mono = gainsFor (c.pan, 0.0f, 1.0f, 1);
        // Mono output is the average of the two sides. For example, pan -25 gives (1 + 0.5) / 2 =
        // 0.75.
        EXPECT_NEAR (mono[0], (c.left + c.right) / 2, 1.0e-4f) << "mono, pan " << c.pan;
    }
}

TEST (VoiceLevel, VelocityCurveAndRegionAttenuation)
{
    struct Case
    {
        float velocity, attenuation, expected;
    };
    // Expected gain is velocity^1.4 times 10^(-attenuation/200). For example, velocity 0.5 gives
    // about 0.379. Attenuation 200 gives a factor of 0.1, so that case expects about 0.0379.
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f },
        { 0.5f, 0.0f, std::pow (0.5f, 1.4f) },
        { 64.0f / 127.0f, 0.0f, std::pow (64.0f / 127.0f, 1.4f) },
        { 1.0f, 60.0f, std::pow (10.0f, -0.3f) },    // 6 dB quieter
        { 1.0f, -60.0f, std::pow (10.0f, 0.3f) },    // negative attenuation amplifies
        { 0.5f, 200.0f, std::pow (0.5f, 1.4f) * 0.1f },
        { 1.0f, 1000.0f, 0.0f },                     // 100 dB down is silence
    };
    for (const auto& c : cases)
    {
        const auto gains = gainsFor (0.0f, c.attenuation, c.velocity, 2);
        EXPECT_NEAR (gains[0], c.expected, 1.0e-4f) << c.velocity << " / " << c.attenuation;
        EXPECT_NEAR (gains[1], c.expected, 1.0e-4f) << c.velocity << " / " << c.attenuation;
    }
}

TEST (VoiceLevel, VelocityZeroIsSilentButTheNoteStillRuns)
{
    VoiceRig rig (constantBank (0.0f, 0.0f));
    rig.synth.noteOn (1, 60, 0.0f);
    EXPECT_TRUE (isSilent (rig.render (2048)));
    // The voice still counts as active although it produces nothing.
    EXPECT_EQ (rig.activeVoices(), 1);
}

TEST (VoiceLevel, VoicesAddIntoTheBufferAndNeverClearIt)
{
    VoiceRig rig (constantBank (0.0f, 0.0f));
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer none;
    rig.synth.renderNextBlock (buffer, none, 0, 512);

    // Only the left channel is preset to 0.25; the right stays cleared. This lets the check show
    // addition on one side and plain output on the other.
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.25f);
    rig.synth.noteOn (1, 60, 1.0f);
    rig.synth.renderNextBlock (buffer, none, 0, 512);
    // 0.25 plus the voice's 0.5 gives 0.75, showing the voice added to what was there.
    EXPECT_NEAR (buffer.getSample (0, 100), 0.25f + tableLevel, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 100), tableLevel, 1.0e-6f);
}
