// A part's instrument chosen as FluidSynth chooses it, on Debian's General
// MIDI banks: bank selects to variations the bank lacks, a drum kit the bank
// lacks, and the GS message that makes a channel a rhythm part (FluidSynth
// set to Roland's default device number, which it otherwise ignores). Each case
// is rendered by velmora-render and by fluidsynth and compared by the
// balance of its third-octave bands; the same notes on a plainly different
// instrument show how far apart two instruments lie by that measure.
#include "RenderToolRig.h"

#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "support/RenderDistance.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
constexpr int rate = 44100;

struct Message
{
    int channel; // 1..16; 0: the SysEx below
    int kind; // 0xb0 controller, 0xc0 program
    int first, second;
};

struct PartCase
{
    const char* name;
    std::vector<Message> choice; // what chooses the part's instrument
    std::vector<Message> wrong; // a plainly different instrument, for scale
    int channel;
    std::vector<int> keys;
    std::vector<uint8_t> sysEx; // sent first when not empty (without F0/F7)
};

struct PartsPeer : FluidSynthPeerTool
{
    juce::File writeFile (const PartCase& c, const std::vector<Message>& choice, bool withSysEx, const juce::String& name)
    {
        MidiFileWriter midi;
        const int track = midi.addTrack();
        if (withSysEx && ! c.sysEx.empty())
            midi.add (track, 0, juce::MidiMessage::createSysExMessage (c.sysEx.data(), (int) c.sysEx.size()));
        for (const auto& m : choice)
        {
            if (m.kind == 0xb0)
                midi.controller (track, 10, m.channel, m.first, m.second);
            else
                midi.programChange (track, 10, m.channel, m.first);
        }
        int tick = 120;
        for (const int key : c.keys)
        {
            midi.note (track, tick, tick + 400, c.channel, key, 100);
            tick += 240;
        }
        const auto file = work.getChildFile (name + ".mid");
        EXPECT_TRUE (midi.writeTo (file, 0));
        return file;
    }
};

double bandDistance (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const int length = std::min (a.getNumSamples(), b.getNumSamples());
    return levelNormalisedDistanceDb (thirdOctaveBandsDb (a, 0, length, rate), thirdOctaveBandsDb (b, 0, length, rate));
}

std::vector<uint8_t> gsRhythmPart (int partNibble, int map)
{
    // Roland's checksum: the address and data bytes and it sum to 0 mod 128.
    std::vector<uint8_t> m { 0x41, 0x10, 0x42, 0x12, 0x40, (uint8_t) (0x10 | partNibble), 0x15, (uint8_t) map };
    int sum = 0;
    for (size_t i = 4; i < m.size(); ++i)
        sum += m[i];
    m.push_back ((uint8_t) ((128 - sum % 128) % 128));
    return m;
}

TEST_F (PartsPeer, VariationsKitsAndRhythmPartsChooseAsFluidSynthDoes)
{
    const std::vector<int> melody { 48, 55, 60, 64, 67 };
    const std::vector<int> drums { 36, 38, 42, 46, 49 };
    const PartCase cases[] = {
        { "GS variation 8 of program 48", { { 1, 0xb0, 0, 8 }, { 1, 0xc0, 48, 0 } }, { { 1, 0xc0, 0, 0 } }, 1, melody, {} },
        { "GM2 melodic bank 121, program 73", { { 1, 0xb0, 0, 121 }, { 1, 0xc0, 73, 0 } }, { { 1, 0xc0, 48, 0 } }, 1, melody, {} },
        { "XG bank select LSB 1, program 24", { { 1, 0xb0, 0, 0 }, { 1, 0xb0, 32, 1 }, { 1, 0xc0, 24, 0 } }, { { 1, 0xc0, 73, 0 } }, 1, melody, {} },
        { "a kit the bank lacks, channel 10", { { 10, 0xc0, 90, 0 } }, { { 10, 0xc0, 25, 0 } }, 10, drums, {} },
        { "GS rhythm part on channel 3", {}, { { 3, 0xc0, 0, 0 } }, 3, drums, gsRhythmPart (3, 1) },
    };

    for (const auto* path : { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2" })
    {
        const juce::File bank (path);
        if (! bank.existsAsFile())
            continue;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (bank.getFileName() + ": " + c.name);
            const auto midi = writeFile (c, c.choice, true, "choice");
            // FluidSynth answers only SysEx sent to its own device number,
            // 0 unless set: GS files address Roland's default, 16.
            juce::AudioBuffer<float> ours, theirs, wrong;
            ASSERT_TRUE (renderBoth (bank, midi, rate, ours, theirs, { "synth.device-id=16" }, { "--tail", "1" }));
            ASSERT_TRUE (renderOurs (bank, writeFile (c, c.wrong, false, "wrong"), rate, wrong, { "--tail", "1" }));

            const double apart = bandDistance (ours, theirs);
            const double scale = bandDistance (wrong, theirs);
            std::cout << "[ figures  ] " << bank.getFileName() << ", " << c.name << ": " << apart
                      << " dB from fluidsynth (another instrument: " << scale << " dB)\n";
            EXPECT_LT (apart, 4.0);
            EXPECT_LT (apart, scale / 2.0);
        }
    }
}
} // namespace
