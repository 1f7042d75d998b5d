// Banks played through velmora-render and through FluidSynth: the same notes
// at the same pitch. Every case of a bank is one note of a single MIDI file,
// so that each side loads the bank once.
#include "RenderToolRig.h"

#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
const juce::File museScoreBank ("/usr/share/sounds/sf3/MuseScore_General_Lite.sf3");
const juce::File fluidR3Bank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
const juce::File timGm6mbBank ("/usr/share/sounds/sf2/TimGM6mb.sf2");

constexpr int rate = 44100;
constexpr int ticksPerSecond = 960; // 480 ticks a beat at 120 beats a minute
constexpr double slotSeconds = 1.5; // each note held 1 s, then released
constexpr double measureFrom = 0.2, measureFor = 0.6;

// Presets without vibrato or a pitch envelope, whose notes hold their pitch:
// what is measured is where the sample plays, not how a modulation moves it.
struct Case
{
    const char* name;
    int program, key;
};

juce::File writeCases (const std::vector<Case>& cases, const juce::File& file)
{
    MidiFileWriter midi;
    const int track = midi.addTrack();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const int start = (int) std::lround (i * slotSeconds * ticksPerSecond);
        midi.programChange (track, start, 1, cases[i].program);
        midi.note (track, start, start + ticksPerSecond, 1, cases[i].key, 100);
    }
    midi.writeTo (file, 0);
    return file;
}

// The pitch of the case's note: the fundamental of both channels summed,
// over a steady stretch after the onset.
double pitchOfSlot (const juce::AudioBuffer<float>& audio, size_t slot, int key)
{
    const int from = (int) ((slot * slotSeconds + measureFrom) * rate);
    const int length = (int) (measureFor * rate);
    if (audio.getNumSamples() < from + length)
        return 0.0;
    std::vector<float> mono ((size_t) length);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            mono[(size_t) i] += audio.getSample (channel, from + i);
    return bandPassedFundamental (mono.data(), length, rate, keyFrequency (key));
}

// Renders every case on both sides and returns, per case, how many cents
// ours plays above FluidSynth; prints the table.
std::vector<double> centsApart (const juce::File& bank, const std::vector<Case>& cases, const juce::File& work)
{
    const auto midi = writeCases (cases, work.getChildFile ("cases.mid"));
    const auto render = runRender ({ bank.getFullPathName(), midi.getFullPathName(), "velmora.wav", "--reverb-mix", "0", "--rate", juce::String (rate), "--tail", "0" }, work);
    EXPECT_EQ (render.exitCode, 0) << render.errors;
    const auto peer = renderWithFluidSynth (bank, midi, work, { rate });
    EXPECT_TRUE (peer.ok) << peer.run.errors;
    Wav ours;
    EXPECT_TRUE (readWav (work.getChildFile ("velmora.wav"), ours));

    std::vector<double> apart;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const double ourPitch = pitchOfSlot (ours.audio, i, c.key);
        const double theirPitch = pitchOfSlot (peer.wav.audio, i, c.key);
        const double cents = ourPitch > 0.0 && theirPitch > 0.0 ? 1200.0 * std::log2 (ourPitch / theirPitch) : 1200.0;
        std::cout << "[ figures  ] " << bank.getFileName() << " " << c.name << " key " << c.key << ": " << juce::String (ourPitch, 3)
                  << " Hz, FluidSynth " << juce::String (theirPitch, 3) << " Hz, " << juce::String (cents, 3) << " cents apart\n";
        apart.push_back (cents);
    }
    return apart;
}

struct SoundFont3Render : RenderTool
{
};
} // namespace

// The measurement itself: a decaying tone rich in overtones, whose pitch is
// known, measured where the real notes are.
TEST_F (SoundFont3Render, PitchMeasureReadsAKnownToneWithinAHundredthOfACent)
{
    for (const double frequency : { 110.0, 261.0, 784.3, 1661.2 })
    {
        std::vector<float> tone ((size_t) (measureFor * rate));
        for (size_t i = 0; i < tone.size(); ++i)
        {
            const double t = (double) i / rate;
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                tone[i] += (float) (0.3 / harmonic * std::exp (-2.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * harmonic * t + harmonic));
        }
        const double measured = bandPassedFundamental (tone.data(), (int) tone.size(), rate, frequency * 1.05);
        EXPECT_NEAR (1200.0 * std::log2 (measured / frequency), 0.0, 0.01) << frequency;
    }
}

// The SoundFont 2 banks play at FluidSynth's pitch to a tenth of a cent: the
// measurement, and the engine's pitch from root key, tuning and sample rate,
// are that good; so a SoundFont 3 that is further off has its samples wrong.
TEST_F (SoundFont3Render, SoundFont2PresetsPlayAtFluidSynthsPitch)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";

    // Solo instruments without filter envelopes: an ensemble's recording
    // beats within itself, and a cutoff moving near the fundamental moves
    // its phase, which the engine does not model yet.
    const std::vector<Case> cases = { { "Piano", 0, 48 }, { "Piano", 0, 60 }, { "Piano", 0, 72 }, { "Flute", 73, 72 }, { "Flute", 73, 79 }, { "Marimba", 12, 60 }, { "Marimba", 12, 84 } };
    for (const auto& bank : { fluidR3Bank, timGm6mbBank })
    {
        if (! bank.existsAsFile())
            continue;
        const auto apart = centsApart (bank, cases, work);
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_NEAR (apart[i], 0.0, 0.1) << bank.getFileName() << " " << cases[i].name << " key " << cases[i].key;
    }
}

// FluidR3_GM tunes some instruments only in their global zones, by octaves
// (piccolo, drawbar organ, synth strings 2): played without that zone's
// tuning they sound one or two octaves from where the bank puts them.
TEST_F (SoundFont3Render, PresetsTunedInTheirInstrumentsGlobalZonePlayAtFluidSynthsPitch)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
    if (! fluidR3Bank.existsAsFile())
        GTEST_SKIP() << fluidR3Bank.getFullPathName() << " is not installed";

    const std::vector<Case> cases = { { "Piccolo", 72, 72 }, { "Drawbar Organ", 16, 60 }, { "Synth Strings 2", 51, 60 } };
    const auto apart = centsApart (fluidR3Bank, cases, work);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR (apart[i], 0.0, 1.0) << cases[i].name << " key " << cases[i].key;
}

TEST_F (SoundFont3Render, MuseScorePresetsPlayAtFluidSynthsPitch)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
    if (! museScoreBank.existsAsFile())
        GTEST_SKIP() << museScoreBank.getFullPathName() << " is not installed";

    const std::vector<Case> cases = { { "Grand Piano", 0, 48 }, { "Grand Piano", 0, 60 }, { "Grand Piano", 0, 76 }, { "Strings Fast", 48, 55 }, { "Strings Fast", 48, 67 }, { "Flute", 73, 72 }, { "Flute", 73, 76 }, { "Oboe", 68, 70 }, { "Marimba", 12, 60 }, { "Marimba", 12, 84 } };
    const auto apart = centsApart (museScoreBank, cases, work);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR (apart[i], 0.0, 1.0) << cases[i].name << " key " << cases[i].key;
}
