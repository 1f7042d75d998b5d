#include "RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// A looped 441 Hz sine (100 frames a cycle, 441 cycles) at `decibels` below
// full scale, written with 24-bit frames (a low byte beside each 16-bit
// frame) or 16-bit ones.
juce::File sineBank (double decibels, bool deep, const juce::String& name)
{
    constexpr int frames = 44100;
    const double amplitude = 32767.0 * std::pow (10.0, decibels / 20.0);

    Sf2Writer::Sample sample;
    sample.name = "Sine";
    sample.loopEnd = frames;
    for (int i = 0; i < frames; ++i)
    {
        const double value = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * i / 100.0);
        if (deep)
        {
            const auto wide = (int32_t) std::lround (value * 256.0);
            sample.frames.push_back ((int16_t) (wide >> 8));
            sample.lowBytes.push_back ((uint8_t) (wide & 0xff));
        }
        else
        {
            sample.frames.push_back ((int16_t) std::lround (value));
        }
    }

    Sf2Writer sf2;
    const int s = sf2.addSample (sample);
    sf2.addPreset ("Sine", 0, 0, { { Sf2Writer::instrument (sf2.addInstrument ("Sine", { loopedZone (s, minimumRelease, 100) })) } });
    return writeBank (sf2, name);
}

double levelOf (const juce::File& bank)
{
    RenderRig rig (1); // mono: no reverb
    loadBankFile (rig.processor, bank);
    const auto sound = rig.blocks (40, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } });
    return toneAmplitude (sound, 0, 4800, 441.0, RenderRig::sampleRate);
}
} // namespace

// A tone below the 16-bit step lives only in the low bytes: read without
// them it would be a square wave of the sign, 26 dB louder.
TEST (DeepSample, AToneAt120DecibelsBelowFullScaleKeepsItsLevel)
{
    const double loud = levelOf (sineBank (-20.0, false, "loud"));
    const double faint = levelOf (sineBank (-120.0, true, "faint"));
    ASSERT_GT (loud, 0.0);
    EXPECT_NEAR (20.0 * std::log10 (faint / loud), -100.0, 0.5);
}
