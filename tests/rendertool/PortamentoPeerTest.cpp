// Portamento beside FluidSynth: a looped sine bank played with the
// portamento controllers (CC5/CC37 time, CC65 switch, CC84 control) by
// velmora-render and by fluidsynth, the pitch of both renders tracked every
// 10 ms.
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
constexpr int ticksPerSecond = 960; // 480 per quarter at 120 bpm
constexpr int hop = 441; // a pitch every 10 ms
constexpr int window = 1024;
using W = Sf2Writer;

struct Controller
{
    double seconds;
    int number, value;
};

struct Note
{
    double on, off;
    int key;
};

// One case: what is played, and what is heard over the stretch measured.
struct GlideCase
{
    const char* name;
    std::vector<Controller> controllers;
    std::vector<Note> notes;
    double from, to; // the stretch compared, seconds
    bool glides; // whether the second note starts away from its pitch
};

// Cents of the track relative to key 69 (441 Hz: 100 frames a cycle).
std::vector<double> pitchTrack (const juce::AudioBuffer<float>& audio, double from, double to)
{
    std::vector<double> cents;
    const int end = std::min (audio.getNumSamples() - window, (int) (to * rate));
    for (int at = (int) (from * rate); at < end; at += hop)
        cents.push_back (1200.0 * std::log2 (std::max (fundamentalFrequency (audio.getReadPointer (0) + at, window, rate), 1.0) / 441.0));
    return cents;
}

struct PortamentoPeer : FluidSynthPeerTool
{
    juce::AudioBuffer<float> ours, theirs;

    bool render (const GlideCase& c)
    {
        // A release of 1/64 s: the note glided from is gone before the
        // glide is measured.
        const auto bank = writeToneBank (work, { W::gen (sf2::releaseVolEnv, -7200) });
        MidiFileWriter midi;
        const int track = midi.addTrack();
        const auto tick = [] (double seconds)
        { return (int) std::lround (seconds * ticksPerSecond); };
        for (const auto& controller : c.controllers)
            midi.controller (track, tick (controller.seconds), 1, controller.number, controller.value);
        for (const auto& note : c.notes)
            midi.note (track, tick (note.on), tick (note.off), 1, note.key, 100);
        const auto song = work.getChildFile ("glide.mid");
        if (! midi.writeTo (song, 0))
            return false;

        return renderBoth (bank, song, rate, ours, theirs);
    }
};

// CC5 = 2 and CC37 = 60: 2 x 128 + 60 = 316 ms.
const std::vector<Controller> time316 { { 0.0, 5, 2 }, { 0.0, 37, 60 } };

std::vector<Controller> with (std::vector<Controller> list, std::initializer_list<Controller> more)
{
    list.insert (list.end(), more);
    return list;
}

TEST_F (PortamentoPeer, NotesGlideAsFluidSynthGlidesThem)
{
    const GlideCase cases[] = {
        // Played legato with the switch on: the new note glides up a fifth.
        { "legato, switch on", with (time316, { { 0.0, 65, 127 } }), { { 0.0, 0.51, 57 }, { 0.5, 1.6, 64 } }, 0.56, 1.3, true },
        // Detached: FluidSynth's default glides only between held notes.
        { "detached, switch on", with (time316, { { 0.0, 65, 127 } }), { { 0.0, 0.4, 57 }, { 0.5, 1.6, 64 } }, 0.53, 1.3, false },
        { "legato, switch off", time316, { { 0.0, 0.51, 57 }, { 0.5, 1.6, 64 } }, 0.56, 1.3, false },
        // The portamento control names the key to glide from, switch or not,
        // for the next note only.
        { "control key, switch off", with (time316, { { 0.0, 84, 76 } }), { { 0.0, 1.2, 64 } }, 0.02, 1.0, true },
        // The time's fine part alone: 100 ms, downwards.
        { "fine time only", { { 0.0, 37, 100 }, { 0.0, 65, 127 } }, { { 0.0, 0.51, 64 }, { 0.5, 1.4, 52 } }, 0.56, 1.2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (! render (c))
            return;
        const auto mine = pitchTrack (ours, c.from, c.to), peer = pitchTrack (theirs, c.from, c.to);
        ASSERT_FALSE (mine.empty());
        ASSERT_EQ (mine.size(), peer.size());

        double largest = 0.0, sum = 0.0;
        for (size_t i = 0; i < mine.size(); ++i)
        {
            largest = std::max (largest, std::abs (mine[i] - peer[i]));
            sum += std::abs (mine[i] - peer[i]);
        }
        const double glideSeen = std::abs (mine.front() - mine.back());
        std::cout << "[ figures  ] " << c.name << ": pitch apart " << sum / (double) mine.size() << " cents on average, "
                  << largest << " at most; first-to-last " << glideSeen << " cents (fluidsynth "
                  << std::abs (peer.front() - peer.back()) << ")\n";

        EXPECT_LT (sum / (double) mine.size(), 5.0);
        // A glide of 100 ms over an octave moves 12 cents a millisecond: the
        // two players place a note within a block of 64 samples of each other.
        EXPECT_LT (largest, 40.0);
        if (c.glides)
            EXPECT_GT (glideSeen, 300.0);
        else
            EXPECT_LT (glideSeen, 5.0);
    }
}
} // namespace
