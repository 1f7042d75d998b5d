/*
 * Runs velmora-render as a separate process in each test's work folder and checks what it writes:
 * the instrument list of an installed SoundFont and an SFZ folder's opcode report, and notes
 * rendered at the times and pitches a tempo map gives them. It also checks voice stealing under
 * --polyphony, the sample format asked for, and an SFZ instrument that sounds from its first note.
 * Finally, bad input must fail with one line of standard error and leave no output behind.
 */
#include "RenderToolRig.h"

#include "support/MidiFileWriter.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
const juce::File timgm ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// Type 1, 480 ticks a beat: 120 bpm, then 60 bpm from tick 960 (1.0 s).
// Note 69 sounds from 0.5 s to 1.0 s, note 81 from 2.0 s to 3.0 s.
juce::File writeTwoNoteMidi (const juce::File& folder)
{
    MidiFileWriter midi (480);
    const int tempo = midi.addTrack();
    const int notes = midi.addTrack();
    midi.tempo (tempo, 0, 500000);
    // At 480 ticks a beat and 500000 µs a beat, tick 480 is 0.5 s and tick 960 is 1.0 s; from
    // there a beat lasts 1 s, so tick 1440 is 2.0 s and tick 1920 is 3.0 s.
    midi.tempo (tempo, 960, 1000000);
    midi.note (notes, 480, 960, 1, 69);
    midi.note (notes, 1440, 1920, 1, 81);

    const auto file = folder.getChildFile ("two.mid");
    midi.writeTo (file, 1);
    return file;
}

} // namespace

TEST_F (RenderTool, ListsTheInstrumentsOfARealBank)
{
    const auto result = runRender ({ "--list", timgm.getFullPathName() }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    // Each line is index, bank, program and name, separated by tabs; the index counts lines from
    // 0, and bank 0 program 0 is the piano of a General MIDI bank.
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

TEST_F (RenderTool, VerboseListShowsTheOpcodesEachSfzInstrumentIgnores)
{
    const auto bank = work.getChildFile ("sfz");
    ASSERT_TRUE (writeSfzSineBank (bank, { { "Plain", 69 } }).exists());
    ASSERT_TRUE (bank.getChildFile ("Strings/Filtered.sfz").create().ok());
    // Group opcodes count once per region they reach: amplfo_depth and fileg_vel2depth twice each,
    // sample and key twice, amplfo_freq and set_cc1 once, make 10 uses, of which sample, key and
    // set_cc1 are the 5 honoured.
    ASSERT_TRUE (bank.getChildFile ("Strings/Filtered.sfz").replaceWithText ("<group> amplfo_depth=2 fileg_vel2depth=5\n"
                                                                             "<region> sample=../sine.wav key=60\n"
                                                                             "<region> sample=../sine.wav key=62 amplfo_freq=5 set_cc1=5\n"));

    const auto result = runRender ({ "--list", "--verbose", bank.getFullPathName() }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    // Instruments come sorted by path; each line of theirs is followed by
    // its report. sample, key and loop_mode are honoured; pitch_keycenter and
    // the controller opcodes (set_cc1) too.
    const auto expected = juce::StringArray ({ "0\t0\t0\tPlain",
                                               "\thonoured\t3 of 3 opcode uses",
                                               "1\t0\t1\tStrings/Filtered",
                                               "\thonoured\t5 of 10 opcode uses",
                                               "\tignored\tamplfo_depth\t2",
                                               "\tignored\tamplfo_freq\t1",
                                               "\tignored\tfileg_vel2depth\t2" });
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()), expected) << result.output;

    // --verbose is accepted only with --list; given with a render, it must fail.
    EXPECT_NE (runRender ({ "--verbose", bank.getFullPathName(), "in.mid", "out.wav" }, work).exitCode, 0);
}

TEST_F (RenderTool, RendersNotesAtTheirTimesAndPitches)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeTwoNoteMidi (work);
    const auto out = work.getChildFile ("out.wav");

    const auto result = runRender ({ bank.getFullPathName(), midi.getFullPathName(), "out.wav", "--reverb-mix", "0", "--tail", "0.5", "--block", "512" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    // Standard error must stay empty on success, so any warning fails the test.
    EXPECT_TRUE (result.errors.isEmpty()) << result.errors;

    Wav wav;
    ASSERT_TRUE (readWav (out, wav));
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.bits, 16);

    const int rate = 48000;
    const auto* left = wav.audio.getReadPointer (0);
    const int length = wav.audio.getNumSamples();
    // The last note ends at 3.0 s, so a 0.5 s tail gives 3.5 s; the upper bound allows the render
    // to finish its last 512-sample block.
    EXPECT_GE (length, (int) (3.5 * rate) - 1);
    EXPECT_LE (length, (int) (3.5 * rate) + 512);

    // Nothing at all before the first note-on, then each note where the
    // tempo map puts it (the synthesiser may start a note up to its 32-sample
    // sub-block early).
    const int firstOnset = firstSampleAbove (left, length, 1.0e-4f);
    EXPECT_NEAR (firstOnset, rate / 2, 32);
    // The search for the second onset starts at 1.2 s, after the first note's 1/8 s release, and
    // adds that offset back.
    const int secondOnset = firstSampleAbove (left + (int) (1.2 * rate), length - (int) (1.2 * rate), 1.0e-4f) + (int) (1.2 * rate);
    EXPECT_NEAR (secondOnset, 2 * rate, 32);

    // Each pitch window lies inside its note (0.6 to 0.85 s for 440 Hz, 2.2 to 2.7 s for 880 Hz);
    // both tolerances are about 0.45 % of the pitch.
    EXPECT_NEAR (fundamentalFrequency (left + (int) (0.6 * rate), rate / 4, rate), 440.0, 2.0);
    EXPECT_NEAR (fundamentalFrequency (left + (int) (2.2 * rate), rate / 2, rate), 880.0, 4.0);
    // 1.3 to 1.9 s lies after the first note's release and before the second note.
    EXPECT_LT (peak (left + (int) (1.3 * rate), (int) (0.6 * rate)), 1.0e-4f) << "the first note should have ended";
}

TEST_F (RenderTool, PolyphonySetsHowManyNotesSoundAtOnce)
{
    const auto bank = writeSineBank (work);
    MidiFileWriter midi (480);
    const int notes = midi.addTrack();
    // No tempo is written, so the MIDI default of 120 beats a minute makes 480 ticks 0.5 s: the
    // first note holds from 0 to 1.0 s and the second starts at 0.25 s.
    midi.note (notes, 0, 960, 1, 69); // 440 Hz
    midi.note (notes, 240, 960, 1, 81); // 880 Hz, a quarter second later
    const auto chord = work.getChildFile ("chord.mid");
    midi.writeTo (chord, 1);

    struct Case
    {
        const char* polyphony;
        bool firstNoteHeld;
    };
    // One voice: the second note takes it over from the first.
    for (const Case c : { Case { "1", false }, Case { "2", true } })
    {
        const auto result = runRender ({ bank.getFullPathName(), chord.getFullPathName(), "out.wav", "--reverb-mix", "0", "--tail", "0", "--polyphony", c.polyphony }, work);
        ASSERT_EQ (result.exitCode, 0) << result.errors;
        Wav wav;
        ASSERT_TRUE (readWav (work.getChildFile ("out.wav"), wav));

        const int rate = 48000;
        // From 0.5 s both notes have started, so 880 Hz sounds in every case, and 440 Hz only when
        // a second voice keeps the first note.
        const int from = (int) (0.5 * rate);
        EXPECT_GT (toneAmplitude (wav.audio, 0, from, 880.0, rate), 0.01) << c.polyphony;
        EXPECT_EQ (toneAmplitude (wav.audio, 0, from, 440.0, rate) > 0.01, c.firstNoteHeld) << c.polyphony;
    }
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
        // --tail 0 ends the file at the last note-off at 3.0 s, which is 132300 frames at 44100
        // Hz, give or take a 512-frame block.
        EXPECT_NEAR (wav.audio.getNumSamples(), 3 * 44100, 512);
    }
}

TEST_F (RenderTool, WaitsForTheSfzInstrumentBeforeTheFirstNote)
{
    const auto folder = writeSfzSineBank (work.getChildFile ("SfzBank"), { { "Sine", 69 } });
    ASSERT_TRUE (folder.isDirectory());

    MidiFileWriter midi (480);
    midi.note (midi.addTrack(), 0, 480, 1, 69);
    ASSERT_TRUE (midi.writeTo (work.getChildFile ("one.mid"), 0));

    const auto result = runRender ({ folder.getFullPathName(), "one.mid", "sfz.wav", "--reverb-mix", "0", "--tail", "0" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    Wav out;
    ASSERT_TRUE (readWav (work.getChildFile ("sfz.wav"), out));
    const auto* left = out.audio.getReadPointer (0);
    // Sound within 64 samples of the start shows the SFZ instrument was ready for the note at tick
    // 0; at 48 kHz, 4800 frames is 0.1 s and 12000 frames 0.25 s of the 480 Hz sine at key 69.
    EXPECT_LT (firstSampleAbove (left, out.audio.getNumSamples(), 1.0e-3f), 64);
    EXPECT_NEAR (fundamentalFrequency (left + 4800, 12000, 48000.0), 480.0, 2.0);
}

TEST_F (RenderTool, BadInputFailsWithOneClearLineAndLeavesNoOutput)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeTwoNoteMidi (work);
    // The cases name these by relative path: text.sf2 is plain text, used as both a bad bank and a
    // bad MIDI file, and the folders empty and outdir.wav serve as a bank without .sfz files and
    // as an output that cannot be written.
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
    // Exit code 1 is for files that cannot be read or written and 2 for a bad command line;
    // messagePart must appear, in any case, in the error text.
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
        { { b, m, "x.wav", "--polyphony", "0" }, 2, "--polyphony" },
        { { b, m, "x.wav", "--interpolation", "quadratic" }, 2, "--interpolation" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRender (c.args, work);
        const auto description = c.args.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, c.exitCode) << description << "\n"
                                                << result.errors;
        EXPECT_TRUE (result.errors.containsIgnoreCase (c.messagePart)) << description << "\n"
                                                                       << result.errors;
        // The error must be exactly one line once trailing whitespace is trimmed.
        EXPECT_EQ (juce::StringArray::fromLines (result.errors.trimEnd()).size(), 1) << description << "\n"
                                                                                     << result.errors;
        // After every failure, neither x.wav nor a leftover .tmp file may remain in the work
        // folder.
        EXPECT_FALSE (work.getChildFile ("x.wav").exists()) << description;
        EXPECT_EQ (work.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << description;
    }
}
