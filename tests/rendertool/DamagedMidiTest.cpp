/*
 * Runs the command-line renderer on each damaged MIDI case against a sine bank and checks three
 * things: the exit code, the exact warning text on the error stream, and either the rendered notes
 * or the absence of an output file. Each row pairs a DamagedMidi case with what it should produce.
 * "FILE" in an expected line is replaced by that row's MIDI path before the comparison.
 */
#include "RenderToolRig.h"

#include "measure/SoundMeasure.h"
#include "support/DamagedMidi.h"

#include <gtest/gtest.h>

using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// One table row: the damaged file to write, the exit code expected, and every error-stream line in
// order.
struct Expected
{
    DamagedMidi file;
    int exitCode;
    juce::StringArray errorLines; // "FILE" stands for the MIDI file's path
};

juce::File writeBytes (const juce::File& folder, const char* name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (juce::String (name) + ".mid");
    // Written by hand: replaceWithData deletes the file for no bytes.
    file.deleteFile();
    // create leaves a zero-length file, so the empty case tests a file that exists but holds no
    // bytes, not a missing one.
    file.create();
    file.appendData (bytes.getData(), bytes.getSize());
    return file;
}

// Key 60 from 0.5 s and key 64 from 1.0 s, each at its pitch, and nothing
// before the first.
void expectTheTwoNotes (const juce::File& wavFile)
{
    // readWav takes a file that is there.
    ASSERT_TRUE (wavFile.existsAsFile());
    Wav wav;
    ASSERT_TRUE (readWav (wavFile, wav));
    const int rate = (int) wav.sampleRate;
    const auto* left = wav.audio.getReadPointer (0);
    const int length = wav.audio.getNumSamples();
    // The pitch windows read up to 1.4 s (1.15 s plus a quarter second), so the render must last
    // at least 1.5 s.
    ASSERT_GE (length, (int) (1.5 * rate));

    // The first note starts at 0.5 s, which is sample 24000 at 48 kHz; the onset may be off by up
    // to 32 samples.
    EXPECT_NEAR (firstSampleAbove (left, length, 1.0e-4f), rate / 2, 32);
    EXPECT_NEAR (fundamentalFrequency (left + (int) (0.6 * rate), rate / 4, rate), keyFrequency (60), 2.0);
    EXPECT_NEAR (fundamentalFrequency (left + (int) (1.15 * rate), rate / 4, rate), keyFrequency (64), 2.0);
}
} // namespace

TEST_F (RenderTool, PlaysDamagedMidiFilesAsFluidSynthDoesWithAWarningAndRefusesWhatIsNotMidi)
{
    // One bank serves every row; each row writes its own .mid and .wav files, named after its
    // case, into the same folder.
    const auto bank = writeSineBank (work).getFullPathName();
    const juce::String w = "velmora-render: warning: ";
    const Expected table[] = {
        { DamagedMidi::wellFormed, 0, {} },
        { DamagedMidi::unknownChunk, 0, { w + "skipped a chunk that is not a track, at byte 14", w + "skipped a chunk that is not a track, at byte 56" } },
        { DamagedMidi::typeTwo, 0, { w + "a type 2 file; playing its 2 tracks one after another" } },
        { DamagedMidi::typeZeroTwoTracks, 0, { w + "a type 0 file with 2 tracks; playing them together, as type 1" } },
        { DamagedMidi::lastTrackOneLong, 0, { w + "track 2's length runs past the end of the file; read it to the end" } },
        { DamagedMidi::middleTrackOneShort, 0, { w + "track 1 runs on past its stated length; read it to its end-of-track event" } },
        { DamagedMidi::lastTrackOneShort, 0, { w + "track 2 runs on past its stated length; read it to its end-of-track event" } },
        { DamagedMidi::notMidi, 1, { "velmora-render: not a standard MIDI file: FILE" } },
        { DamagedMidi::empty, 1, { "velmora-render: not a standard MIDI file: FILE" } },
    };

    for (const auto& row : table)
    {
        const auto* name = damagedMidiCases()[(size_t) row.file].name;
        SCOPED_TRACE (name);
        const auto midi = writeBytes (work, name, damagedMidiBytes (row.file));
        const auto out = work.getChildFile (juce::String (name) + ".wav");

        const auto result = runRender ({ bank, midi.getFullPathName(), out.getFullPathName(), "--reverb-mix", "0", "--tail", "0.2" }, work);
        EXPECT_EQ (result.exitCode, row.exitCode) << result.errors;
        auto expectedLines = row.errorLines;
        for (auto& line : expectedLines)
            line = line.replace ("FILE", midi.getFullPathName());
        // An empty errorLines list joins to an empty string, so a well-formed file must produce no
        // error output at all.
        EXPECT_EQ (result.errors.trimEnd(), expectedLines.joinIntoString ("\n"));

        // A refused file must leave no output behind, not even a partial WAV.
        if (row.exitCode == 0)
            expectTheTwoNotes (out);
        else
            EXPECT_FALSE (out.exists());
    }
}
