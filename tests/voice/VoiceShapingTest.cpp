#include "VoiceRig.h"
#include "support/SoundMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// The sine bank's tone, half of full scale.
constexpr double tableHz = sineBankHz;
constexpr double tableAmplitude = 0.5;

struct ShapingCase
{
    const char* name;
    std::function<void (Region&)> tweak;
    int note;
    int onset; // the first sample that sounds
    double sustainDb; // the level it holds, below the table's
    double semitones; // above the table's pitch
};

// The sine's first frame is 0, so an undelayed note sounds from its second
// sample; a delayed one from the first sample after its delay, where the
// recording has moved on. 375 samples are 2^-7 s at the rig's rate, exact
// in a float.
const ShapingCase shapingCases[] = {
    { "a still note", [] (Region&) {}, 60, 1, 0.0, 0.0 },
    { "delay, attack and decay to a sustain 6 dB down", [] (Region& r)
      {
         r.delay = 375.0f / 48000.0f;
         r.attack = 0.01f;
         r.decay = 0.2f;
         r.sustainAttenuation = 60.0f; },
      60,
      375,
      -6.0,
      0.0 },
    { "hold, then a decay to 20 dB down, a fifth up", [] (Region& r)
      {
         r.hold = 0.05f;
         r.decay = 0.1f;
         r.sustainAttenuation = 200.0f; },
      67,
      1,
      -20.0,
      7.0 },
    { "a nearly open filter, attenuated 3 dB", [] (Region& r)
      {
         r.synthesis.filterCutoffCents = 13000.0f;
         r.attenuation = 30.0f; },
      60,
      1,
      -3.0,
      0.0 },
    { "a delayed, filtered note an octave down, fine-tuned", [] (Region& r)
      {
         r.delay = 750.0f / 48000.0f;
         r.synthesis.filterCutoffCents = 12000.0f;
         r.fineTune = 30; },
      48,
      750,
      0.0,
      -12.0 + 0.3 },
};
} // namespace

// What the voice's per-run shaping (the envelope and gains gathered into
// one array, the filter eight samples at a time) must leave alone: a single
// region's note starts on its own sample, holds its level to a tenth of a
// decibel and its pitch to a tenth of a cent.
TEST (VoiceShaping, SingleRegionNoteKeepsOnsetLevelAndPitch)
{
    for (const auto& c : shapingCases)
    {
        VoiceRig rig (sineBank (c.tweak));
        rig.noteOn (c.note);
        const auto sound = rig.render (samplesIn (0.8));
        const float* left = sound.getReadPointer (0);
        const int n = sound.getNumSamples();

        EXPECT_EQ (firstSampleAbove (left, n, 0.0f), c.onset) << c.name;

        const double hz = tableHz * std::exp2 (c.semitones / 12.0);
        const int steady = samplesIn (0.5);
        const double level = toneAmplitude (left + steady, n - steady, hz, VoiceRig::sampleRate);
        EXPECT_NEAR (20.0 * std::log10 (level / tableAmplitude), c.sustainDb, 0.1) << c.name;

        const double measured = fundamentalFrequency (left + steady, n - steady, VoiceRig::sampleRate);
        EXPECT_NEAR (1200.0 * std::log2 (measured / hz), 0.0, 0.1) << c.name << " (cents)";
    }
}
