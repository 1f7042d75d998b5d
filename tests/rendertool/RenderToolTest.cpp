#include "support/Sf2Writer.h"
#include "support/SoundMeasure.h"
#include "support/TemporaryHome.h"
#include "support/ToolRun.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

using namespace quenvar::test;

namespace
{
const juce::File timgm ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// Runs velmora-render with its standard error kept apart from its output.
ToolRun runRender (const juce::StringArray& args, const juce::File& workFolder)
{
    return runTool (VELMORA_RENDER_PATH, args, workFolder);
}

// A looped sine of exactly 100 frames per cycle at 44 kHz: 440 Hz at key 69,
// starting at once (no delay, no attack) so onsets can be timed.
juce::File writeSineBank (const juce::File& folder)
{
    std::vector<int16_t> frames (4400);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (int16_t) std::lround (12000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 100.0));

    Sf2Writer sf2;
    const int sine = sf2.addSample (frames, 44000, 69, 100, 4400);
    const int inst = sf2.addInstrument ("Sine", { { Sf2Writer::gen (quenvar::sf2::sampleModes, 1),
                                                     Sf2Writer::gen (quenvar::sf2::releaseVolEnv, -3600),
                                                     Sf2Writer::gen (quenvar::sf2::delayVolEnv, -32768),
                                                     Sf2Writer::gen (quenvar::sf2::attackVolEnv, -32768),
                                                     Sf2Writer::sample (sine) } });
    sf2.addPreset ("Sine", 0, 0, { { Sf2Writer::instrument (inst) } });
    sf2.addPreset ("Other Sine", 0, 1, { { Sf2Writer::instrument (inst) } });
    const auto file = folder.getChildFile ("sine.sf2");
    sf2.writeTo (file);
    return file;
}

void addNote (juce::MidiMessageSequence& track, int note, int onTick, int offTick)
{
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), onTick);
    track.addEvent (juce::MidiMessage::noteOff (1, note), offTick);
}

juce::File writeMidi (const juce::MidiFile& midi, int type, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, type);
    return file;
}

// Type 1, 480 ticks a beat: 120 bpm, then 60 bpm from tick 960 (1.0 s).
// Note 69 sounds from 0.5 s to 1.0 s, note 81 from 2.0 s to 3.0 s.
juce::File writeTwoNoteMidi (const juce::File& folder)
{
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960);
    addNote (notes, 69, 480, 960);
    addNote (notes, 81, 1440, 1920);
    notes.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);

    return writeMidi (midi, 1, folder.getChildFile ("two.mid"));
}

struct Wav
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0;
    int bits = 0;
    bool isFloat = false;
    int channels = 0;
};

bool readWav (const juce::File& file, Wav& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;
    wav.sampleRate = reader->sampleRate;
    wav.bits = (int) reader->bitsPerSample;
    wav.isFloat = reader->usesFloatingPointData;
    wav.channels = (int) reader->numChannels;
    wav.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&wav.audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

struct RenderTool : ::testing::Test
{
    TemporaryHome home;
    juce::File work = home.home().getChildFile ("work");
    void SetUp() override { work.createDirectory(); }
};
} // namespace

TEST_F (RenderTool, ListsTheInstrumentsOfARealBank)
{
    const auto result = runRender ({ "--list", timgm.getFullPathName() }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    ASSERT_GT (lines.size(), 100);
    bool hasPiano = false;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], "\t", {});
        ASSERT_EQ (fields.size(), 4) << lines[i];
        EXPECT_EQ (fields[0].getIntValue(), i);
        hasPiano = hasPiano || (fields[1] == "0" && fields[2] == "0");
    }
    EXPECT_TRUE (hasPiano);
}

TEST_F (RenderTool, RendersNotesAtTheirTimesAndPitches)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeTwoNoteMidi (work);
    const auto out = work.getChildFile ("out.wav");

    const auto result = runRender ({ bank.getFullPathName(), midi.getFullPathName(), "out.wav", "--reverb-mix", "0", "--tail", "0.5", "--block", "512" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    EXPECT_TRUE (result.errors.isEmpty()) << result.errors;

    Wav wav;
    ASSERT_TRUE (readWav (out, wav));
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.bits, 16);

    const int rate = 48000;
    const auto* left = wav.audio.getReadPointer (0);
    const int length = wav.audio.getNumSamples();
    EXPECT_GE (length, (int) (3.5 * rate) - 1);
    EXPECT_LE (length, (int) (3.5 * rate) + 512);

    // Nothing at all before the first note-on, then each note where the
    // tempo map puts it (the synthesiser may start a note up to its 32-sample
    // sub-block early).
    const int firstOnset = firstSampleAbove (left, length, 1.0e-4f);
    EXPECT_NEAR (firstOnset, rate / 2, 32);
    const int secondOnset = firstSampleAbove (left + (int) (1.2 * rate), length - (int) (1.2 * rate), 1.0e-4f) + (int) (1.2 * rate);
    EXPECT_NEAR (secondOnset, 2 * rate, 32);

    EXPECT_NEAR (fundamentalFrequency (left + (int) (0.6 * rate), rate / 4, rate), 440.0, 2.0);
    EXPECT_NEAR (fundamentalFrequency (left + (int) (2.2 * rate), rate / 2, rate), 880.0, 4.0);
    EXPECT_LT (peak (left + (int) (1.3 * rate), (int) (0.6 * rate)), 1.0e-4f) << "the first note should have ended";
}

TEST_F (RenderTool, WritesTheRequestedSampleFormat)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeTwoNoteMidi (work);

    struct Case
    {
        const char* bits;
        int expectedBits;
        bool isFloat;
    };
    for (const auto& c : { Case { "16", 16, false }, Case { "24", 24, false }, Case { "32f", 32, true } })
    {
        const auto result = runRender ({ bank.getFullPathName(), midi.getFullPathName(), "o.wav", "--bits", c.bits, "--rate", "44100", "--tail", "0" }, work);
        ASSERT_EQ (result.exitCode, 0) << result.errors;
        Wav wav;
        ASSERT_TRUE (readWav (work.getChildFile ("o.wav"), wav));
        EXPECT_EQ (wav.bits, c.expectedBits) << c.bits;
        EXPECT_EQ (wav.isFloat, c.isFloat) << c.bits;
        EXPECT_EQ (wav.sampleRate, 44100.0);
        EXPECT_NEAR (wav.audio.getNumSamples(), 3 * 44100, 512);
    }
}

TEST_F (RenderTool, WaitsForTheSfzInstrumentBeforeTheFirstNote)
{
    const auto folder = work.getChildFile ("SfzBank");
    folder.createDirectory();
    WavWriter wav;
    wav.sampleRate = 48000;
    wav.channels = { sineWave (48000, 480.0, 48000.0) };
    wav.loop = WavWriter::Loop { 0, 47999 };
    ASSERT_TRUE (wav.writeTo (folder.getChildFile ("sine.wav")));
    ASSERT_TRUE (folder.getChildFile ("Sine.sfz").replaceWithText ("<region> sample=sine.wav pitch_keycenter=69 loop_mode=loop_continuous\n"));

    juce::MidiMessageSequence notes;
    addNote (notes, 69, 0, 480);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    writeMidi (midi, 0, work.getChildFile ("one.mid"));

    const auto result = runRender ({ folder.getFullPathName(), "one.mid", "sfz.wav", "--reverb-mix", "0", "--tail", "0" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    Wav out;
    ASSERT_TRUE (readWav (work.getChildFile ("sfz.wav"), out));
    const auto* left = out.audio.getReadPointer (0);
    EXPECT_LT (firstSampleAbove (left, out.audio.getNumSamples(), 1.0e-3f), 64);
    EXPECT_NEAR (fundamentalFrequency (left + 4800, 12000, 48000.0), 480.0, 2.0);
}

TEST_F (RenderTool, BadInputFailsWithOneClearLineAndLeavesNoOutput)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeTwoNoteMidi (work);
    work.getChildFile ("text.sf2").replaceWithText ("not a soundfont");
    work.getChildFile ("empty").createDirectory();
    work.getChildFile ("outdir.wav").createDirectory();
    const auto b = bank.getFullPathName();
    const auto m = midi.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* messagePart;
    };
    const Case cases[] = {
        { { "missing.sf2", m, "x.wav" }, 1, "not found" },
        { { "text.sf2", m, "x.wav" }, 1, "not a valid SoundFont" },
        { { "empty", m, "x.wav" }, 1, "no .sfz files" },
        { { b, m, "x.wav", "--instrument", "2" }, 1, "out of range" },
        { { b, m, "x.wav", "--instrument-name", "Tuba" }, 1, "Tuba" },
        { { b, "missing.mid", "x.wav" }, 1, "MIDI" },
        { { b, "text.sf2", "x.wav" }, 1, "MIDI" },
        { { b, m, "no/such/folder/x.wav" }, 1, "cannot write" },
        { { b, m, "outdir.wav" }, 1, "cannot write" },
        { {}, 2, "usage" },
        { { b, m }, 2, "expected" },
        { { b, m, "x.wav", "--bits", "8" }, 2, "--bits" },
        { { b, m, "x.wav", "--gain", "99" }, 2, "--gain" },
        { { b, m, "x.wav", "--transpose", "1.5" }, 2, "--transpose" },
        { { b, m, "x.wav", "--instrument", "0", "--instrument-name", "Sine" }, 2, "either" },
        { { b, m, "x.wav", "--frobnicate", "1" }, 2, "unknown option" },
        { { b, m, "x.wav", "--rate" }, 2, "needs a value" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRender (c.args, work);
        const auto description = c.args.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, c.exitCode) << description << "\n" << result.errors;
        EXPECT_TRUE (result.errors.containsIgnoreCase (c.messagePart)) << description << "\n" << result.errors;
        EXPECT_EQ (juce::StringArray::fromLines (result.errors.trimEnd()).size(), 1) << description << "\n" << result.errors;
        EXPECT_FALSE (work.getChildFile ("x.wav").exists()) << description;
        EXPECT_EQ (work.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << description;
    }
}
