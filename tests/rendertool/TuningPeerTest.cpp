// Whole-instrument tuning messages beside FluidSynth: the universal master
// fine and coarse tuning and the MIDI Tuning Standard's scale/octave tuning,
// sent before a note of a looped sine bank; the note's steady pitch from
// velmora-render and from fluidsynth.
#include "RenderToolRig.h"

#include "measure/SoundMeasure.h"
#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr int rate = 44100;
using W = Sf2Writer;

struct TuningCase
{
    const char* name;
    std::vector<uint8_t> sysex; // without F0 and F7; empty: none
};

struct TuningPeer : FluidSynthPeerTool
{
    // The steady pitch of key 69 in cents from 441 Hz, from both players.
    std::pair<double, double> pitches (const TuningCase& c)
    {
        const auto bank = writeToneBank (work);
        MidiFileWriter midi;
        const int track = midi.addTrack();
        if (! c.sysex.empty())
            midi.add (track, 0, juce::MidiMessage::createSysExMessage (c.sysex.data(), (int) c.sysex.size()));
        midi.note (track, 10, 960, 1, 69, 100);
        const auto song = work.getChildFile ("tuned.mid");
        EXPECT_TRUE (midi.writeTo (song, 0));

        juce::AudioBuffer<float> ours, theirs;
        if (! renderBoth (bank, song, rate, ours, theirs))
            return { 0.0, 0.0 };
        const auto cents = [] (const juce::AudioBuffer<float>& audio)
        {
            const int from = rate / 5, length = rate * 3 / 4;
            return 1200.0 * std::log2 (bandPassedFundamental (audio.getReadPointer (0) + from, length, rate, 441.0) / 441.0);
        };
        return { cents (ours), cents (theirs) };
    }
};

TEST_F (TuningPeer, MasterAndScaleTuningSoundAsInFluidSynth)
{
    // Scale/octave tuning, one-byte form: 64 + cents for C to B, here A.
    std::vector<uint8_t> octave { 0x7e, 0x7f, 0x08, 0x08, 0x03, 0x7f, 0x7f };
    for (int note = 0; note < 12; ++note)
        octave.push_back (note == 9 ? 64 + 20 : 64);

    const TuningCase cases[] = {
        { "none", {} },
        { "master fine tuning, +25 cents", { 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x50 } },
        { "master coarse tuning, +2 semitones", { 0x7f, 0x7f, 0x04, 0x04, 0x00, 0x42 } },
        { "octave tuning, A +20 cents", octave },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [mine, peer] = pitches (c);
        std::cout << "[ figures  ] " << c.name << ": velmora " << mine << " cents, fluidsynth " << peer << " cents\n";
        EXPECT_NEAR (mine, peer, 2.0);
    }
}
} // namespace
