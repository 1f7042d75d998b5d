#include "measure/SoundMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// A constant, looped table: what comes out is the envelope times this level.
constexpr float tableLevel = 16384.0f / 32768.0f;

std::shared_ptr<SF2File> constantBank (const std::function<void (Region&)>& tweak)
{
    SyntheticBank bank;
    const int table = bank.addTable (constantTable (48000, 0.5f));
    Region region;
    region.loopStart = 0;
    region.loopEnd = 48000;
    region.loopMode = 1;
    region.sampleRate = 48000.0;
    tweak (region);
    bank.addInstrument ("Constant", 0, 0, { { table, region } });
    return bank.build();
}

// The envelope as heard on the left channel, 1 = full level.
std::vector<float> envelopeOf (const juce::AudioBuffer<float>& sound)
{
    std::vector<float> levels ((size_t) sound.getNumSamples());
    for (int i = 0; i < sound.getNumSamples(); ++i)
        levels[(size_t) i] = sound.getSample (0, i) / tableLevel;
    return levels;
}

int reaching (const std::vector<float>& envelope, float level, int from = 0)
{
    return firstSampleReaching (envelope.data(), (int) envelope.size(), level, from);
}

int fallingTo (const std::vector<float>& envelope, float level, int from = 0)
{
    return firstSampleFallingTo (envelope.data(), (int) envelope.size(), level, from);
}

int lastAudible (const std::vector<float>& envelope)
{
    return lastSampleAbove (envelope.data(), (int) envelope.size(), 0.0f);
}

// A stage length in seconds that is a whole number of samples exactly, so
// the test does not depend on how the voice rounds a time to samples.
float exactSeconds (int samples)
{
    const float seconds = (float) samples / (float) VoiceRig::sampleRate;
    EXPECT_EQ ((double) seconds * VoiceRig::sampleRate, (double) samples) << "choose a length that is exact in a float";
    return seconds;
}

// How many samples in a row, from `from`, are exactly at the level.
int runAt (const std::vector<float>& envelope, float level, int from)
{
    const auto start = envelope.begin() + from;
    const auto end = std::find_if (start, envelope.end(), [=] (float x)
                                   { return x != level; });
    return (int) (end - start);
}
} // namespace

TEST (VoiceEnvelope, AttackRisesLinearlyOverItsScaledTime)
{
    struct Case
    {
        float attack, attackScale;
        double expectedSeconds;
    };
    const Case cases[] = {
        { 0.1f, 1.0f, 0.1 },
        { 0.1f, 2.0f, 0.2 },
        { 0.1f, 0.5f, 0.05 },
        { 1.0f, 0.01f, 0.05 }, // the knob cannot shorten below a twentieth
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (constantBank ([&] (Region& r) { r.attack = c.attack; }));
        rig.attackScale = c.attackScale;
        rig.noteOn (60);
        const auto envelope = envelopeOf (rig.render (samplesIn (0.5)));

        const int full = samplesIn (c.expectedSeconds);
        EXPECT_NEAR (reaching (envelope, 0.9999f), full - 1, 2) << c.attack << " x " << c.attackScale;
        EXPECT_NEAR (envelope[(size_t) full / 2], 0.5f, 0.002f) << "linear, halfway at half the time";
        EXPECT_NEAR (envelope[(size_t) full / 4], 0.25f, 0.002f);
    }
}

TEST (VoiceEnvelope, NoAttackReachesFullLevelOnTheFirstSample)
{
    VoiceRig rig (constantBank ([] (Region&) {}));
    rig.noteOn (60);
    const auto envelope = envelopeOf (rig.render (256));
    EXPECT_FLOAT_EQ (envelope[0], 1.0f);
}

TEST (VoiceEnvelope, DelayHoldDecayAndSustainStagesLastTheirTimes)
{
    VoiceRig rig (constantBank ([] (Region& r) {
        r.delay = 0.05f;
        r.attack = 0.01f;
        r.hold = 0.1f;
        r.decay = 1.0f;               // 100 dB per second
        r.sustainAttenuation = 200.0f; // 20 dB below full
    }));
    rig.noteOn (60);
    const auto envelope = envelopeOf (rig.render (samplesIn (1.0)));

    const int attackStart = samplesIn (0.05);
    const int holdStart = attackStart + samplesIn (0.01);
    const int decayStart = holdStart + samplesIn (0.1);

    EXPECT_EQ (reaching (envelope, 1.0e-6f), attackStart) << "silent through the delay";
    EXPECT_NEAR (reaching (envelope, 0.9999f), holdStart, 2);
    EXPECT_NEAR (fallingTo (envelope, 0.9999f, holdStart), decayStart, 2) << "full level through the hold";

    // 20 dB at 100 dB per second.
    EXPECT_NEAR (fallingTo (envelope, 0.1001f, decayStart), decayStart + samplesIn (0.2), samplesIn (0.002));
    EXPECT_NEAR (fallingTo (envelope, 0.5f, decayStart), decayStart + samplesIn (0.0602), samplesIn (0.001)) << "exponential: -6 dB";
    EXPECT_NEAR (envelope.back(), 0.1f, 1.0e-4f) << "holds the sustain level";
    EXPECT_EQ (rig.activeVoices(), 1);
}

TEST (VoiceEnvelope, DelayAndHoldLastTheirLengthsToTheSample)
{
    struct Case
    {
        int delaySamples, holdSamples;
    };
    // 375 samples are 2^-7 s at the rig's rate.
    const Case cases[] = { { 0, 375 }, { 375, 0 }, { 375, 750 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        // Below full sustain, the decay's first sample is below full level.
        VoiceRig rig (constantBank ([&] (Region& r)
                                    {
            r.delay = exactSeconds (c.delaySamples);
            r.hold = exactSeconds (c.holdSamples);
            r.decay = 1.0f;
            r.sustainAttenuation = 60.0f; }));
        rig.noteOn (60);
        const auto envelope = envelopeOf (rig.render (c.delaySamples + c.holdSamples + 64));

        EXPECT_EQ (runAt (envelope, 0.0f, 0), c.delaySamples) << "silent for exactly the delay";
        // With no attack the first sample after the delay is at full level,
        // and the hold keeps it there for its own samples after that one.
        EXPECT_EQ (runAt (envelope, 1.0f, c.delaySamples), c.holdSamples + 1)
            << "delay " << c.delaySamples << ", hold " << c.holdSamples;
        EXPECT_LT (envelope[(size_t) (c.delaySamples + c.holdSamples + 1)], 1.0f) << "the decay follows at once";
    }
}

TEST (VoiceEnvelope, ReleaseTakesItsFirstStepOnTheNoteOffSample)
{
    struct Case
    {
        float sustainAttenuation;
        int noteOffAt;
    };
    // Mid-block and on a block boundary, from full level and from 6 dB down.
    const Case cases[] = { { 0.0f, 700 }, { 60.0f, 700 }, { 0.0f, 1024 } };
    const int releaseSamples = 750;

    for (const auto& c : cases)
    {
        VoiceRig rig (constantBank ([&] (Region& r)
                                    {
            r.sustainAttenuation = c.sustainAttenuation;
            r.release = exactSeconds (releaseSamples); }));
        rig.noteOn (60);
        rig.noteOff (60, c.noteOffAt);
        const auto envelope = envelopeOf (rig.render (c.noteOffAt + 16));

        const auto t = (size_t) c.noteOffAt;
        const float held = envelope[t - 1];
        EXPECT_EQ (envelope[t - 2], held) << "unchanged up to the note-off";

        // Each release sample multiplies the level by the factor that brings
        // it from where it was down to the silence threshold (1e-5) over the
        // release time.
        const auto factor = (float) std::exp (std::log ((double) (1.0e-5f / held)) / releaseSamples);
        EXPECT_FLOAT_EQ (envelope[t] / held, factor) << "note-off at " << c.noteOffAt;
        EXPECT_FLOAT_EQ (envelope[t + 1] / envelope[t], factor);
    }
}

TEST (VoiceEnvelope, ReleaseFallsToSilenceInItsScaledTimeThenFreesTheVoice)
{
    struct Case
    {
        float release, releaseScale;
        double expectedSeconds;
    };
    const Case cases[] = {
        { 0.5f, 1.0f, 0.5 },
        { 0.5f, 2.0f, 1.0 },
        { 0.015f, 0.05f, 0.005 }, // never shorter than 5 ms
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (constantBank ([&] (Region& r) { r.release = c.release; }));
        rig.releaseScale = c.releaseScale;
        rig.noteOn (60);
        rig.render (samplesIn (0.1));
        rig.noteOff (60);
        const auto envelope = envelopeOf (rig.render (samplesIn (1.5)));

        const int length = samplesIn (c.expectedSeconds);
        EXPECT_NEAR (lastAudible (envelope), length - 1, 2 + length / 500) << c.release << " x " << c.releaseScale;
        // From full level the release falls 100 dB over its time, so 60 dB at 60 %.
        EXPECT_NEAR (fallingTo (envelope, 0.001f), 0.6 * length, 2 + length / 500);
        EXPECT_EQ (rig.activeVoices(), 0);
    }
}

TEST (VoiceEnvelope, ReleaseScaleIsTakenAtNoteOn)
{
    VoiceRig rig (constantBank ([] (Region& r) { r.release = 0.2f; }));
    rig.noteOn (60);
    rig.render (samplesIn (0.05));
    rig.releaseScale = 4.0f;
    rig.noteOff (60);
    const auto envelope = envelopeOf (rig.render (samplesIn (1.0)));
    EXPECT_NEAR (lastAudible (envelope), samplesIn (0.2), 4);
}

TEST (VoiceEnvelope, NoteOffDuringAttackReleasesFromTheLevelReached)
{
    VoiceRig rig (constantBank ([] (Region& r) { r.attack = 1.0f; r.release = 0.3f; }));
    rig.noteOn (60);
    rig.render (samplesIn (0.25));
    rig.noteOff (60);
    const auto envelope = envelopeOf (rig.render (samplesIn (0.5)));

    EXPECT_NEAR (envelope[0], 0.25f, 0.001f) << "no jump at the note-off";
    EXPECT_LT (envelope[100], envelope[0]);
    EXPECT_NEAR (lastAudible (envelope), samplesIn (0.3) - 1, 3) << "down to silence in the release time";
}

TEST (VoiceEnvelope, NoteOffDuringDelayEndsTheVoiceAtOnce)
{
    VoiceRig rig (constantBank ([] (Region& r) { r.delay = 0.5f; r.release = 1.0f; }));
    rig.noteOn (60);
    rig.render (samplesIn (0.1));
    rig.noteOff (60);
    const auto sound = rig.render (samplesIn (1.0));
    EXPECT_TRUE (isSilent (sound));
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (VoiceEnvelope, InaudibleSustainEndsTheVoiceWhileTheKeyIsHeld)
{
    for (const float attenuation : { 1440.0f, 1600.0f })
    {
        VoiceRig rig (constantBank ([&] (Region& r) { r.decay = 0.1f; r.sustainAttenuation = attenuation; }));
        rig.noteOn (60);
        const auto envelope = envelopeOf (rig.render (samplesIn (0.5)));

        EXPECT_EQ (rig.activeVoices(), 0) << attenuation;
        EXPECT_LT (lastAudible (envelope), samplesIn (0.21)) << attenuation;
    }
}
