// MuseScore's SoundFont 3 bank played through velmora-render and through
// FluidSynth: the same notes at the same pitch.
#include "support/SoundMeasure.h"
#include "support/TemporaryHome.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

using namespace quenvar::test;

namespace
{
const juce::File museScoreBank ("/usr/share/sounds/sf3/MuseScore_General_Lite.sf3");

// One second of `key`; a program change first when `program` is 0 or more.
juce::File writeOneNote (int program, int key, const juce::File& file)
{
    juce::MidiMessageSequence track;
    if (program >= 0)
        track.addEvent (juce::MidiMessage::programChange (1, program), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, key), 960); // 1 s at 120 bpm
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 0);
    return file;
}

std::vector<float> leftChannel (const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return { audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples() };
}

// Pitch of the fundamental over 0.2 .. 0.7 s of a render. The overtones are
// filtered away first, so that a brighter or darker render of the same note
// (FluidSynth's velocity-to-filter) measures the same.
double pitchOf (std::vector<float> audio, double expectedHz)
{
    const int from = (int) (0.2 * 44100), length = (int) (0.5 * 44100);
    if ((int) audio.size() < from + length)
        return 0.0;

    for (int pass = 0; pass < 4; ++pass)
    {
        juce::IIRFilter lowPass;
        lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (44100.0, expectedHz * 1.4));
        lowPass.processSamples (audio.data(), (int) audio.size());
    }
    return periodicPitch (audio.data() + from, length, 44100.0, expectedHz);
}
} // namespace

TEST (SoundFont3Render, MuseScorePresetsPlayAtFluidSynthsPitch)
{
    if (! museScoreBank.existsAsFile())
        GTEST_SKIP() << museScoreBank.getFullPathName() << " is not installed";

    struct Case
    {
        const char* name;
        int program, key;
    };
    const Case cases[] = { { "Flute", 73, 79 }, { "Clarinet", 71, 58 }, { "Oboe", 68, 70 }, { "Pan Flute", 75, 72 }, { "Ocarina", 79, 72 }, { "Recorder", 74, 72 } };

    TemporaryHome home;
    const auto work = home.home().getChildFile ("work");
    work.createDirectory();

    for (const auto& c : cases)
    {
        // velmora-render picks the instrument by name, FluidSynth by program.
        const auto midi = writeOneNote (-1, c.key, work.getChildFile ("note.mid"));
        const auto programMidi = writeOneNote (c.program, c.key, work.getChildFile ("program.mid"));
        const auto ours = work.getChildFile ("ours.wav");
        const auto theirs = work.getChildFile ("theirs.wav");

        const auto render = runTool (VELMORA_RENDER_PATH, { museScoreBank.getFullPathName(), midi.getFullPathName(), ours.getFullPathName(), "--instrument-name", c.name, "--reverb-mix", "0", "--rate", "44100", "--tail", "0" }, work);
        ASSERT_EQ (render.exitCode, 0) << render.errors;
        runTool ("fluidsynth", { "-ni", "-R", "0", "-C", "0", "-g", "1", "-r", "44100", "-F", theirs.getFullPathName(), museScoreBank.getFullPathName(), midi.getFullPathName() }, work);

        const double expected = 440.0 * std::exp2 ((c.key - 69) / 12.0);
        const double ourPitch = pitchOf (leftChannel (ours), expected);
        const double theirPitch = pitchOf (leftChannel (theirs), expected);
        const double cents = 1200.0 * std::log2 (ourPitch / theirPitch);
        std::cout << "[ figures  ] " << c.name << " key " << c.key << ": " << ourPitch << " Hz, FluidSynth " << theirPitch
                  << " Hz, " << cents << " cents apart\n";
        ASSERT_GT (theirPitch, 0.0) << c.name;
        // A few cents apart for now: this engine still plays one zone per
        // note and none of the bank's modulators, where FluidSynth layers
        // every zone that answers. Far more than that would mean the decoded
        // samples or their rates are wrong.
        EXPECT_NEAR (cents, 0.0, 10.0) << c.name;
    }
}
