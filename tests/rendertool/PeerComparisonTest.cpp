#include "RenderToolRig.h"

#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
const juce::File generalMidiBank ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// From Debian's planetblupi-music-midi: a type 1 file whose seven tracks each
// set a channel's program at time 0, the tick of the piece's first note. Its
// first minute is played: the whole runs for half an hour.
const juce::File piece ("/usr/share/planetblupi/music/music001.mid");
constexpr double openingSeconds = 60.0;

constexpr int rate = 44100;

// The first `seconds` of a MIDI file, as a type 1 file: later events are left
// out, and the notes still held then are released there.
bool writeOpening (const juce::File& source, double seconds, const juce::File& target)
{
    juce::MidiFile inTicks;
    {
        juce::FileInputStream in (source);
        if (! in.openedOk() || ! inTicks.readFrom (in, false))
            return false;
    }
    auto inSeconds = inTicks;
    inSeconds.convertTimestampTicksToSeconds();

    // The cut: the tick of the first event at or after `seconds`.
    double cutTick = inTicks.getLastTimestamp();
    for (int track = 0; track < inTicks.getNumTracks(); ++track)
    {
        const auto& times = *inSeconds.getTrack (track);
        for (int i = 0; i < times.getNumEvents(); ++i)
            if (times.getEventPointer (i)->message.getTimeStamp() >= seconds)
            {
                cutTick = std::min (cutTick, inTicks.getTrack (track)->getEventPointer (i)->message.getTimeStamp());
                break;
            }
    }

    MidiFileWriter opening (inTicks.getTimeFormat());
    for (int track = 0; track < inTicks.getNumTracks(); ++track)
    {
        const int out = opening.addTrack();
        int held[16][128] = {};
        for (const auto* holder : *inTicks.getTrack (track))
        {
            const auto& message = holder->message;
            if (message.getTimeStamp() >= cutTick)
                break;
            if (message.isEndOfTrackMetaEvent())
                continue;
            opening.add (out, (int) message.getTimeStamp(), message);
            if (message.isNoteOn())
                ++held[message.getChannel() - 1][message.getNoteNumber()];
            else if (message.isNoteOff() && held[message.getChannel() - 1][message.getNoteNumber()] > 0)
                --held[message.getChannel() - 1][message.getNoteNumber()];
        }
        for (int channel = 0; channel < 16; ++channel)
            for (int key = 0; key < 128; ++key)
                for (int n = 0; n < held[channel][key]; ++n)
                    opening.add (out, (int) cutTick, juce::MidiMessage::noteOff (channel + 1, key));
    }
    return opening.writeTo (target, 1);
}

// Per second, the RMS of the louder channel.
std::vector<float> levelPerSecond (const juce::AudioBuffer<float>& audio)
{
    auto levels = levelEnvelope (audio.getReadPointer (0), audio.getNumSamples(), rate);
    for (int channel = 1; channel < audio.getNumChannels(); ++channel)
    {
        const auto other = levelEnvelope (audio.getReadPointer (channel), audio.getNumSamples(), rate);
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = std::max (levels[i], other[i]);
    }
    return levels;
}
} // namespace

// The instrument plays every channel with one instrument, so the pieces do
// not sound alike; but wherever FluidSynth plays something, so must we.
TEST_F (RenderTool, ARealPieceSoundsInEverySecondFluidSynthPlays)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
    if (! piece.existsAsFile())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "TimGM6mb.sf2 is not installed";

    ASSERT_TRUE (writeOpening (piece, openingSeconds, work.getChildFile ("opening.mid")));
    const auto peer = renderWithFluidSynth (generalMidiBank, work.getChildFile ("opening.mid"), work, { rate });
    ASSERT_TRUE (peer.ok) << peer.run.errors;
    const auto ours = runRender ({ generalMidiBank.getFullPathName(), "opening.mid", "velmora.wav", "--rate", juce::String (rate) }, work);
    ASSERT_EQ (ours.exitCode, 0) << ours.errors;

    Wav ourWav;
    ASSERT_TRUE (readWav (work.getChildFile ("velmora.wav"), ourWav));
    const auto peerLevels = levelPerSecond (peer.wav.audio);
    const auto ourLevels = levelPerSecond (ourWav.audio);
    ASSERT_GE (peerLevels.size(), (size_t) openingSeconds);
    ASSERT_GE (ourLevels.size(), (size_t) openingSeconds);

    // Sound: above -60 dB of full scale. Silent: below -80 dB.
    constexpr float soundLevel = 1.0e-3f;
    constexpr float silentLevel = 1.0e-4f;
    int seconds = 0;
    float quietest = 1.0f;
    for (size_t second = 0; second < (size_t) openingSeconds; ++second)
    {
        if (peerLevels[second] < soundLevel)
            continue;
        ++seconds;
        quietest = std::min (quietest, ourLevels[second]);
        EXPECT_GE (ourLevels[second], silentLevel) << "second " << second << " is silent; FluidSynth's RMS there is " << peerLevels[second];
    }
    std::cout << "[ figures  ] " << seconds << " of " << openingSeconds << " seconds sound in FluidSynth; our quietest of them: "
              << juce::Decibels::gainToDecibels (quietest) << " dB RMS, first second: "
              << juce::Decibels::gainToDecibels (ourLevels[0]) << " dB (FluidSynth "
              << juce::Decibels::gainToDecibels (peerLevels[0]) << " dB)" << std::endl;
}
