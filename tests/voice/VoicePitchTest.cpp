/*
 * These tests check that the rendered fundamental lands where the pitch settings put it. The
 * settings are key and keytrack, coarse and fine tune, pitch correction, the recording rate, the
 * pitch wheel, transpose, a bank's own wheel modulator, and the output rate. Each case tweaks the
 * one region of sineBank, plays a note, and measures the tone's fundamental. The result is
 * compared in semitones with a tolerance of 0.001, a tenth of a cent.
 */
#include "VoiceRig.h"
#include "banks/sf2/Sf2Modulators.h"
#include "measure/SoundMeasure.h"
#include "voice/MidiChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr double tableHz = sineBankHz;

double measuredHz (const juce::AudioBuffer<float>& sound)
{
    // Skip the first few milliseconds so the measurement sees a steady tone.
    const int skip = samplesIn (0.01);
    return fundamentalFrequency (sound.getReadPointer (0) + skip, sound.getNumSamples() - skip, VoiceRig::sampleRate);
}

double semitonesBetween (double hz, double referenceHz)
{
    // For example, 880 Hz against 440 Hz gives 12.
    return 12.0 * std::log2 (hz / referenceHz);
}

// The default modulators with a bank's own pitch wheel modulator at
// `amount` in the default's place, as the reader combines them.
std::vector<Modulator> withWheelAmount (int16_t amount)
{
    auto list = defaultModulators();
    // Every modulator whose source is 0x020e gets the new amount; all others keep their defaults.
    for (auto& m : list)
        if (m.source == 0x020e)
            m.amount = amount;
    return list;
}

// These lists are namespace-scope constants, so they outlive every rig that uses them.
const auto wheelDefault = withWheelAmount (12700);
const auto wheelRemoved = withWheelAmount (0);
const auto wheelTurnedRound = withWheelAmount (-12700);

void play (Region& region, const std::vector<Modulator>& modulators)
{
    // The region is given the list's data and its size, cast to uint16_t.
    region.synthesis.modulators = { modulators.data(), (uint16_t) modulators.size() };
}

struct PitchCase
{
    const char* name;
    std::function<void (Region&)> tweak;
    int note;
    // This is a 14-bit wheel value with 8192 at rest.
    int wheel;
    float transpose;
    double expectedSemitones;
};

// The cases show how settings combine. Half keytrack on key 72 gives 12 × 0.5 = 6. A fine tune of
// -50 cents gives -0.5. A recording at 22050 Hz is half the rate and sounds an octave down. The
// wheel fully up at 16383 is 8191 steps above 8192, giving 2 × 8191/8192. The last case sums to
// about 8.1.
const PitchCase pitchCases[] = {
    { "root key", [] (Region&) {}, 60, 8192, 0.0f, 0.0 },
    { "an octave up", [] (Region&) {}, 72, 8192, 0.0f, 12.0 },
    { "a fifth down", [] (Region&) {}, 53, 8192, 0.0f, -7.0 },
    { "other root key", [] (Region& r) { r.rootKey = 69; }, 69, 8192, 0.0f, 0.0 },
    { "half keytrack", [] (Region& r) { r.keytrack = 50.0f; }, 72, 8192, 0.0f, 6.0 },
    { "no keytrack", [] (Region& r) { r.keytrack = 0.0f; }, 40, 8192, 0.0f, 0.0 },
    { "coarse tune", [] (Region& r) { r.coarseTune = 7; }, 60, 8192, 0.0f, 7.0 },
    { "fine tune", [] (Region& r) { r.fineTune = -50; }, 60, 8192, 0.0f, -0.5 },
    { "pitch correction", [] (Region& r) { r.pitchCorrection = 25; }, 60, 8192, 0.0f, 0.25 },
    { "half-rate recording", [] (Region& r) { r.sampleRate = 22050.0; }, 60, 8192, 0.0f, -12.0 },
    { "wheel fully down", [] (Region&) {}, 60, 0, 0.0f, -2.0 },
    { "wheel fully up", [] (Region&) {}, 60, 16383, 0.0f, 2.0 * 8191.0 / 8192.0 },
    { "transpose", [] (Region&) {}, 60, 8192, -12.0f, -12.0 },
    { "everything at once", [] (Region& r) { r.coarseTune = -3; r.fineTune = 20; r.pitchCorrection = -10; }, 64, 16383, 5.0f, 4 - 3 + 0.2 - 0.1 + 5 + 2.0 * 8191.0 / 8192.0 },
};
} // namespace

TEST (VoicePitch, RenderedFundamentalFollowsKeyTuningWheelAndTranspose)
{
    for (const auto& c : pitchCases)
    {
        VoiceRig rig (sineBank (c.tweak));
        rig.transpose = c.transpose;
        rig.pitchWheel (c.wheel);
        rig.noteOn (c.note);

        const auto sound = rig.render (samplesIn (0.3));
        // This converts semitones to Hz around the table's own frequency.
        const double expectedHz = tableHz * std::exp2 (c.expectedSemitones / 12.0);

        // Within a tenth of a cent.
        EXPECT_NEAR (semitonesBetween (measuredHz (sound), expectedHz), 0.0, 0.001) << c.name;
    }
}

// A bank's own pitch wheel modulator bends a note that follows its channel
// in the place of the channel's bend range: 12700 cents times the
// sensitivity's 2 semitones over 128, removed or turned round as the bank
// says. The default's own amount leaves the bend range in charge.
TEST (VoicePitch, BanksOwnWheelModulatorBendsInsteadOfTheBendRange)
{
    struct Case
    {
        const char* name;
        const std::vector<Modulator>& modulators;
        int wheel;
        double expectedSemitones;
    };
    // 12700 cents times 2/128 gives about 1.984 semitones, slightly less than the bend range's 2.
    const double fullBend = 127.0 * 2.0 / 128.0;
    const Case cases[] = {
        { "the default's amount", wheelDefault, 16383, 2.0 * 8191.0 / 8192.0 },
        { "an amount of 0", wheelRemoved, 16383, 0.0 },
        { "turned round, wheel down", wheelTurnedRound, 0, fullBend },
        { "turned round, wheel up", wheelTurnedRound, 16383, -fullBend * (2.0 * 16383.0 / 16384.0 - 1.0) },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (sineBank ([&c] (Region& r)
                                { play (r, c.modulators); }));
        MidiChannels states;
        // Only with this channel state followed does the region's own wheel modulator apply
        // instead of the bend range.
        rig.synth.followChannels (states);
        rig.pitchWheel (c.wheel);
        rig.noteOn (60);

        const auto sound = rig.render (samplesIn (0.3));
        const double expectedHz = tableHz * std::exp2 (c.expectedSemitones / 12.0);
        EXPECT_NEAR (semitonesBetween (measuredHz (sound), expectedHz), 0.0, 0.001) << c.name;
    }
}

TEST (VoicePitch, TransposeAndWheelBendAHeldNoteAndItsNoteOffStillEndsIt)
{
    VoiceRig rig (sineBank ([] (Region&) {}));
    rig.noteOn (60);
    EXPECT_NEAR (measuredHz (rig.render (samplesIn (0.2))), tableHz, 0.05);

    rig.transpose = 12.0f;
    // Transpose also moves the already held note: an octave up doubles the frequency.
    EXPECT_NEAR (measuredHz (rig.render (samplesIn (0.2))), 2 * tableHz, 0.1);

    rig.pitchWheel (0);
    // The wheel fully down takes away 2 semitones from the +12 transpose, leaving 10.
    EXPECT_NEAR (semitonesBetween (measuredHz (rig.render (samplesIn (0.2))), tableHz), 10.0, 0.001);

    rig.noteOff (60);
    rig.render (samplesIn (0.1));
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_TRUE (isSilent (rig.render (512)));
}

TEST (VoicePitch, OutputRateChangesTheResamplingNotThePitch)
{
    VoiceRig rig (sineBank ([] (Region&) {}));
    rig.synth.setCurrentPlaybackSampleRate (96000.0);
    rig.noteOn (60);
    const auto sound = rig.render (samplesIn (0.3));
    // At a 96 kHz output the measured fundamental must still equal tableHz; only the resampling
    // step changes.
    EXPECT_NEAR (fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), 96000.0), tableHz, 0.05);
}
