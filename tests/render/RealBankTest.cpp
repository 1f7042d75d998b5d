#include "RenderRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
const juce::File timGm6mb ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// A short phrase: a forte triad, a run with the pitch wheel moving, notes
// held by the sustain pedal, all released at the end.
juce::MidiBuffer phrase (int channel)
{
    using M = juce::MidiMessage;
    juce::MidiBuffer midi;
    const int beat = 12000;
    for (const int note : { 48, 55, 64 })
        midi.addEvent (M::noteOn (channel, note, (juce::uint8) 100), 0);
    for (const int note : { 48, 55, 64 })
        midi.addEvent (M::noteOff (channel, note), 2 * beat);

    midi.addEvent (M::controllerEvent (channel, 64, 127), 2 * beat);
    for (int i = 0; i < 8; ++i)
    {
        const int note = 60 + (i * 5) % 19;
        midi.addEvent (M::noteOn (channel, note, (juce::uint8) (50 + i * 8)), 2 * beat + i * beat / 4);
        midi.addEvent (M::pitchWheel (channel, 8192 + (i - 4) * 1500), 2 * beat + i * beat / 4 + 100);
        midi.addEvent (M::noteOff (channel, note), 2 * beat + i * beat / 4 + beat / 8);
    }
    midi.addEvent (M::controllerEvent (channel, 64, 0), 5 * beat);
    midi.addEvent (M::pitchWheel (channel, 8192), 5 * beat);
    return midi;
}
} // namespace

TEST (RealBank, TimGm6mbPlaysCleanAndBelowFullScaleAtDefaultGain)
{
    if (! timGm6mb.existsAsFile())
        GTEST_SKIP() << "TimGM6mb.sf2 is not installed";

    RenderRig rig;
    loadBankFile (rig.processor, timGm6mb);
    const auto bank = rig.processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);

    // Piano, strings, trumpet, flute, and the drum kit on channel 10.
    struct Choice
    {
        int bank, program, channel;
    };
    for (const auto& choice : { Choice { 0, 0, 1 }, Choice { 0, 48, 1 }, Choice { 0, 56, 2 }, Choice { 0, 73, 3 }, Choice { 128, 0, 10 } })
    {
        juce::MidiBuffer select;
        select.addEvent (juce::MidiMessage::controllerEvent (choice.channel, 0, choice.bank >> 7), 0);
        select.addEvent (juce::MidiMessage::controllerEvent (choice.channel, 32, choice.bank & 0x7f), 0);
        select.addEvent (juce::MidiMessage::programChange (choice.channel, choice.program), 1);
        juce::AudioBuffer<float> buffer (2, RenderRig::blockSize);
        rig.processor.processBlock (buffer, select);

        const auto& entry = bank->presets[(size_t) rig.processor.getCurrentProgram()];
        EXPECT_EQ (entry.bank, choice.bank);
        EXPECT_EQ (entry.program, choice.program);

        const auto notes = phrase (choice.channel);
        const int length = 188 * RenderRig::blockSize; // about 2 s
        juce::AudioBuffer<float> sound (2, length);
        for (int start = 0; start < length; start += RenderRig::blockSize)
        {
            juce::MidiBuffer midi;
            midi.addEvents (notes, start, RenderRig::blockSize, -start);
            juce::AudioBuffer<float> view (sound.getArrayOfWritePointers(), 2, start, RenderRig::blockSize);
            rig.processor.processBlock (view, midi);
        }

        const auto name = entry.name;
        EXPECT_TRUE (allFinite (sound)) << name;
        EXPECT_FALSE (hasDenormals (sound)) << name;
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_LT (peak (sound.getReadPointer (channel), length), 1.0f) << name;
            EXPECT_GT (rms (sound.getReadPointer (channel), length / 4), 1.0e-3f) << name << " is heard";
        }
    }
}

TEST (RealBank, FluidR3StereoInstrumentsSoundOnBothSidesAsFluidSynthPlaysThem)
{
    const juce::File fluidR3 ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    if (! fluidR3.existsAsFile())
        GTEST_SKIP() << "FluidR3_GM.sf2 is not installed";

    RenderRig rig;
    rig.setParameter ("reverbMix", 0.0f); // the reverb would spread one side into the other
    loadBankFile (rig.processor, fluidR3);
    const auto bank = rig.processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);

    // Yamaha Grand Piano, Violin, Strings, Flute: each a left and a right
    // sample panned apart. The balance is left minus right RMS over the
    // first second of a note at velocity 100, as FluidSynth renders it
    // without reverb and chorus (fluidsynth -R 0 -C 0 -r 48000). The piano's
    // recording of key 60 is itself 3.2 dB louder on the right.
    struct Case
    {
        int program, key;
        float fluidSynthBalance;
    };
    const Case cases[] = {
        { 0, 48, -0.34f },
        { 0, 60, -3.20f },
        { 0, 72, -0.07f },
        { 40, 48, -0.50f },
        { 40, 60, -1.42f },
        { 40, 72, -0.63f },
        { 48, 48, -0.19f },
        { 48, 60, -2.02f },
        { 48, 72, 1.61f },
        { 73, 48, -0.57f },
        { 73, 60, -0.23f },
        { 73, 72, 1.42f },
    };
    for (const auto& c : cases)
    {
        rig.processor.selectMidiProgram (c.program, 0);
        const auto& name = bank->presets[(size_t) rig.processor.getCurrentProgram()].name;
        const auto sound = rig.blocks (94, { { juce::MidiMessage::noteOn (1, c.key, (juce::uint8) 100), 0 } }); // 1 s
        rig.blocks (40, { { juce::MidiMessage::allNotesOff (1), 0 } });

        const float left = rms (sound.getReadPointer (0), sound.getNumSamples());
        const float right = rms (sound.getReadPointer (1), sound.getNumSamples());
        ASSERT_GT (left, 1.0e-3f) << name << " key " << c.key;
        ASSERT_GT (right, 1.0e-3f) << name << " key " << c.key;
        const float balance = juce::Decibels::gainToDecibels (left / right);
        EXPECT_NEAR (balance, c.fluidSynthBalance, 0.25f) << name << " key " << c.key;
    }
}
