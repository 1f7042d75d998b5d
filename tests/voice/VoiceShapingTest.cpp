#include "VoiceRig.h"
#include "measure/SoundMeasure.h"
#include "voice/MidiChannels.h"
#include "voice/Lfo.h"
#include "voice/VoiceShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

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

namespace
{
// A 5 Hz modulation LFO on the volume, 12 dB at full swing: the note falls
// by up to 12 dB in the LFO's negative halves and holds its level in the
// positive ones.
constexpr float tremoloCb = 120.0f;

void addTremolo (Region& r)
{
    r.synthesis.modLfo.frequency = 5.0f;
    r.synthesis.modLfoToVolume = tremoloCb;
}

// The gain the LFO gives each sample: its value taken once per control
// block, the gain moving in a straight line from the last block's to this
// block's over the block.
std::vector<float> tremoloGains (int numSamples)
{
    Region shape;
    addTremolo (shape);
    Lfo lfo;
    lfo.start (shape.synthesis.modLfo, VoiceRig::sampleRate);

    constexpr int block = VoiceShaping::controlBlock;
    std::vector<float> gains ((size_t) numSamples);
    float from = 1.0f;
    for (int start = 0; start < numSamples; start += block)
    {
        const float to = std::min (1.0f, (float) std::pow (10.0, lfo.next (block) * tremoloCb / 200.0));
        for (int i = 0; i < block && start + i < numSamples; ++i)
            gains[(size_t) (start + i)] = from + (to - from) * (float) (i + 1) / (float) block;
        from = to;
    }
    return gains;
}

struct TremoloCase
{
    const char* name;
    std::function<void (Region&)> tweak;
    int numChannels;
    bool panGlides;
};

// The shapes a note's gains can take as the voice mixes it: a steady level,
// a rising envelope, a pan on its way to a new place, a mono output.
const TremoloCase tremoloCases[] = {
    { "a steady note", [] (Region&) {}, 2, false },
    { "during a long attack", [] (Region& r)
      { r.attack = 0.3f; },
      2,
      false },
    { "while the pan glides", [] (Region&) {}, 2, true },
    { "into a mono output", [] (Region&) {}, 1, false },
};

juce::AudioBuffer<float> renderTremoloCase (const TremoloCase& c, bool withTremolo, int numSamples)
{
    VoiceRig rig (sineBank ([&] (Region& r)
                            {
                                c.tweak (r);
                                if (withTremolo)
                                    addTremolo (r); }));
    MidiChannels states;
    rig.synth.followChannels (states);
    rig.noteOn (60);
    // At a block boundary, so the control blocks stay where the oracle has
    // them, and in the LFO's falling half, where its gain moves; the pan
    // then glides over a few milliseconds.
    if (c.panGlides)
        rig.controller (10, 0, 11 * 512);
    return rig.render (numSamples, c.numChannels);
}
} // namespace

// However the voice gathers its gains for a run (one gain per side, a gain
// per sample, a moving pan, a mono sum), the volume LFO scales the note by
// exactly its own gain at every sample: neither lost, nor applied twice, nor
// a sample out of step.
TEST (VoiceShaping, VolumeLfoScalesTheNoteAlikeInEveryMixingPath)
{
    const int n = samplesIn (0.5);
    const auto gains = tremoloGains (n);
    for (const auto& c : tremoloCases)
    {
        const auto plain = renderTremoloCase (c, false, n);
        const auto tremolo = renderTremoloCase (c, true, n);
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            float worst = 0.0f;
            int worstAt = 0;
            for (int i = 0; i < n; ++i)
            {
                const float error = std::abs (tremolo.getSample (ch, i) - plain.getSample (ch, i) * gains[(size_t) i]);
                if (error > worst)
                {
                    worst = error;
                    worstAt = i;
                }
            }
            EXPECT_LT (worst, 1.0e-5f) << c.name << ", channel " << ch << ", sample " << worstAt;
        }
        // The LFO did reach its low: the case measured a moving gain.
        EXPECT_LT (*std::min_element (gains.begin(), gains.end()), 0.3f);
        EXPECT_GT (rms (tremolo.getReadPointer (0), n), 0.01f) << c.name;
    }
}
