#include "RenderToolRig.h"

#include "measure/SoundMeasure.h"
#include "support/MidiFileWriter.h"

#include <gtest/gtest.h>

using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Two notes of the sine bank, the second joining the first: 0.5 s to 1.5 s
// and 1.0 s to 1.5 s at 120 bpm.
juce::File writeOverlappingNotes (const juce::File& folder)
{
    MidiFileWriter midi (480);
    const int notes = midi.addTrack();
    midi.note (notes, 480, 1440, 1, 69);
    midi.note (notes, 960, 1440, 1, 76);
    const auto file = folder.getChildFile ("notes.mid");
    midi.writeTo (file, 1);
    return file;
}

struct Render
{
    ToolRun run;
    Wav wav;
};

Render render (const juce::File& work, const juce::StringArray& args, const juce::String& name)
{
    Render result;
    auto all = args;
    all.insert (2, name);
    result.run = runRender (all, work);
    EXPECT_EQ (result.run.exitCode, 0) << result.run.errors;
    EXPECT_TRUE (readWav (work.getChildFile (name), result.wav)) << name;
    return result;
}

float peakOf (const Wav& wav)
{
    return wav.audio.getMagnitude (0, wav.audio.getNumSamples());
}

int onsetOf (const Wav& wav)
{
    return firstSampleAbove (wav.audio.getReadPointer (0), wav.audio.getNumSamples(), 1.0e-4f);
}
} // namespace

// The render takes the limiter's look-ahead out: with or without it the
// notes start at the same sample and the file has the same length (also
// when the render stops on its own once the sound has died away). A render
// that stays under -1 dBFS is the same, sample for sample; a louder one is
// brought under full scale and the tool says how much it was touched.
TEST_F (RenderTool, TheLimiterKeepsTimingAndLengthAndActsOnlyOnLoudRenders)
{
    const auto bank = writeSineBank (work);
    const auto midi = writeOverlappingNotes (work);

    struct Case
    {
        const char* gain;
        const char* block;
        const char* tail; // empty: until the sound dies away
        bool loud;
    };
    // The two sines together reach 2 x 0.73 of full scale at 0 dB: -2.7 dBFS
    // each, one alone; +3.3 dBFS together. At -7 dB both stay under -1 dBFS.
    const Case cases[] = {
        { "-7", "50", "0.3", false },
        { "-7", "512", "", false },
        { "0", "512", "", true },
        { "6", "17", "0.3", true },
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String ("gain ") + c.gain + ", blocks of " + c.block + ", tail '" + c.tail + "'";
        juce::StringArray args { bank.getFullPathName(), midi.getFullPathName(), "--reverb-mix", "0", "--bits", "32f", "--gain", c.gain, "--block", c.block };
        if (*c.tail != 0)
            args.addArray ({ "--tail", c.tail });

        auto unlimitedArgs = args;
        unlimitedArgs.add ("--no-limiter");
        const auto limited = render (work, args, "limited.wav");
        const auto unlimited = render (work, unlimitedArgs, "unlimited.wav");

        const int length = limited.wav.audio.getNumSamples();
        ASSERT_EQ (length, unlimited.wav.audio.getNumSamples()) << label;
        EXPECT_NEAR (onsetOf (unlimited.wav), 24000, 32) << label;
        EXPECT_EQ (onsetOf (limited.wav), onsetOf (unlimited.wav)) << label;
        EXPECT_FALSE (unlimited.run.errors.contains ("limiter")) << label << ": " << unlimited.run.errors;

        if (! c.loud)
        {
            EXPECT_LE (peakOf (unlimited.wav), juce::Decibels::decibelsToGain (-1.0f)) << label;
            EXPECT_TRUE (limited.run.errors.isEmpty()) << label << ": " << limited.run.errors;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (limited.wav.audio.getSample (channel, i), unlimited.wav.audio.getSample (channel, i))
                        << label << ", channel " << channel << " at " << i;
            continue;
        }

        EXPECT_GT (peakOf (unlimited.wav), 1.0f) << label;
        EXPECT_LE (peakOf (limited.wav), 1.0f) << label;
        EXPECT_GT (peakOf (limited.wav), 0.9f) << label;

        // "velmora-render: limiter: N samples touched (S %)", N at least the
        // second of overlap, S its share of the file.
        const auto line = limited.run.errors.fromFirstOccurrenceOf ("velmora-render: limiter: ", false, false);
        ASSERT_TRUE (line.isNotEmpty()) << label << ": " << limited.run.errors;
        const auto touched = line.upToFirstOccurrenceOf (" samples touched (", false, false).getLargeIntValue();
        EXPECT_GE (touched, 24000) << line;
        EXPECT_LE (touched, length) << line;
        const auto share = line.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (" %)", false, false).getDoubleValue();
        EXPECT_NEAR (share, 100.0 * (double) touched / length, 0.01) << line;
    }
}
