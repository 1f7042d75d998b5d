// The interpolation choices measured where they differ: a bright recording
// played far above its recorded pitch, by velmora-render with each choice
// and by FluidSynth at its linear and its default (fourth-order) one. The
// recording holds only partials that stay below the output's Nyquist
// frequency once pitched up, so whatever sounds between the harmonics comes
// from reading between the recording's frames, not from partials folding
// over (which no choice here, nor FluidSynth's, prevents).
#include "RenderToolRig.h"

#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "support/Sf2Writer.h"
#include "measure/SoundMeasure.h"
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
constexpr double noteSeconds = 2.0;
using W = Sf2Writer;

// One looped recording of whole cycles of `periodFrames` at 44.1 kHz (at
// 24 bits when it has low bytes), its root key `rootKey`, played for two
// seconds at `key`.
struct Tone
{
    std::vector<int16_t> cycles;
    std::vector<uint8_t> lowBytes;
    int periodFrames;
    int rootKey, key;

    double playedHz() const { return (double) rate / periodFrames * std::exp2 ((key - rootKey) / 12.0); }
};

struct Renders : RenderTool
{
    juce::File bankFile, song;

    void SetUp() override
    {
        RenderTool::SetUp();
        if (! fluidSynthInstalled())
            GTEST_SKIP() << "fluidsynth is not installed";
    }

    bool write (const Tone& tone)
    {
        W sf2;
        W::Sample recording;
        recording.name = "Tone";
        recording.frames = tone.cycles;
        recording.lowBytes = tone.lowBytes;
        recording.rootKey = (uint8_t) tone.rootKey;
        recording.loopEnd = (uint32_t) tone.cycles.size();
        const int sample = sf2.addSample (recording);
        const int instrument = sf2.addInstrument ("Tone", { { W::gen (sf2::sampleModes, 1), W::sample (sample) } });
        sf2.addPreset ("Tone", 0, 0, { { W::instrument (instrument) } });
        bankFile = work.getChildFile ("tone.sf2");

        MidiFileWriter midi;
        midi.note (midi.addTrack(), 0, (int) (noteSeconds * ticksPerSecond), 1, tone.key, 127);
        song = work.getChildFile ("song.mid");
        return sf2.writeTo (bankFile) && midi.writeTo (song, 0);
    }

    // velmora-render's left channel with the extra options, empty on failure.
    std::vector<float> ours (const juce::StringArray& options)
    {
        juce::StringArray args { bankFile.getFullPathName(), song.getFullPathName(), "velmora.wav", "--rate", juce::String (rate), "--reverb-mix", "0", "--bits", "32f" };
        args.addArray (options);
        const auto run = runRender (args, work);
        Wav rendered;
        if (run.exitCode != 0 || ! readWav (work.getChildFile ("velmora.wav"), rendered))
        {
            ADD_FAILURE() << "velmora-render failed: " << run.errors;
            return {};
        }
        const float* left = rendered.audio.getReadPointer (0);
        return { left, left + rendered.audio.getNumSamples() };
    }

    // FluidSynth's left channel at an "interp" number (negative: its default).
    std::vector<float> theirs (int interpolation)
    {
        FluidSynthSettings settings { rate, 1.0f, true };
        settings.interpolation = interpolation;
        const auto render = renderWithFluidSynth (bankFile, song, work, settings);
        if (! render.ok)
            ADD_FAILURE() << "fluidsynth rendered nothing";
        return render.channel (0);
    }
};

// From 0.3 s into the note, past its onset, 1.5 s long.
InharmonicLevels imagesOf (const std::vector<float>& sound, double fundamentalHz)
{
    constexpr int from = rate * 3 / 10, length = 65536;
    if ((int) sound.size() < from + length)
    {
        ADD_FAILURE() << "the render is too short: " << sound.size() << " samples";
        return {};
    }
    return inharmonicLevels (sound.data() + from, length, rate, fundamentalHz);
}

void printFigures (const std::string& what, const InharmonicLevels& levels)
{
    std::cout << "[ figures  ] " << what << ": everything between the harmonics " << levels.totalDb
              << " dB, strongest component " << levels.strongestDb << " dB (of the fundamental)\n";
}
} // namespace

using InterpolationImages = Renders;

// Ten partials of a saw, pitched up by 1.7 and by 3.1 octaves to about C7
// (2.09 kHz, its tenth partial just below 22.05 kHz). Measured: linear
// leaves -44 and -61 dB between the harmonics, the cubic -55 and -81, the
// sinc -90 and -88 at 16 bits, where the recording's own quantization noise,
// folded down by the pitch shift, is all that is left, and -107 at 24 bits.
// FluidSynth's fourth order is the same Catmull-Rom curve read from a table
// of 256 fractions: its strongest image is the cubic's, and the table's
// steps add noise of their own far above the recording (-77 dB in total).
TEST_F (InterpolationImages, CubicMatchesFluidSynthsDefaultAndSincGoesFurther)
{
    struct Case
    {
        const char* what;
        int periodFrames, rootKey;
        bool deep; // stored at 24 bits
        double cubicBelowLinear; // dB at least, in total
        double sincBelowCubic; // dB at least, in total
    };
    const Case cases[] = {
        { "E5 recording at C7", 67, 76, false, 8.0, 25.0 },
        { "B3 recording at C7", 179, 59, false, 15.0, 5.0 },
        { "B3 24-bit recording at C7", 179, 59, true, 15.0, 18.0 },
    };

    for (const auto& c : cases)
    {
        Tone tone { {}, {}, c.periodFrames, c.rootKey, 96 };
        tone.cycles = bandLimitedSawTable (c.periodFrames * (rate / c.periodFrames), c.periodFrames, 10, 0.5f, c.deep ? &tone.lowBytes : nullptr);
        ASSERT_TRUE (write (tone));
        const double f0 = tone.playedHz();

        const auto linearByDefault = ours ({});
        const auto linear = ours ({ "--interpolation", "linear" });
        EXPECT_EQ (linear, linearByDefault) << c.what << ": choosing linear changed the sound";
        const auto mine = imagesOf (linear, f0);
        const auto cubic = imagesOf (ours ({ "--interpolation", "cubic" }), f0);
        const auto sinc = imagesOf (ours ({ "--interpolation", "sinc" }), f0);
        const auto peerLinear = imagesOf (theirs (1), f0);
        const auto peerFourth = imagesOf (theirs (-1), f0);
        const auto peerSeventh = imagesOf (theirs (7), f0);

        std::cout << "[ figures  ] " << c.what << " (" << f0 << " Hz)\n";
        printFigures ("  linear", mine);
        printFigures ("  cubic", cubic);
        printFigures ("  sinc", sinc);
        printFigures ("  FluidSynth linear", peerLinear);
        printFigures ("  FluidSynth 4th order", peerFourth);
        printFigures ("  FluidSynth 7th order", peerSeventh);

        SCOPED_TRACE (c.what);
        // The same reading measures the same on both sides.
        EXPECT_NEAR (mine.totalDb, peerLinear.totalDb, 1.0);
        EXPECT_NEAR (mine.strongestDb, peerLinear.strongestDb, 1.0);
        EXPECT_LT (cubic.totalDb, mine.totalDb - c.cubicBelowLinear);
        EXPECT_NEAR (cubic.strongestDb, peerFourth.strongestDb, 1.0);
        EXPECT_LT (cubic.totalDb, peerFourth.totalDb + 1.0);
        EXPECT_LT (sinc.totalDb, cubic.totalDb - c.sincBelowCubic);
        EXPECT_LT (sinc.strongestDb, cubic.strongestDb);
    }
}

using InterpolationTone = Renders;

// A pure sine at a fortieth of the recording's rate, played a fifth up
// (1.65 kHz, well below a quarter of the Nyquist frequency): the longer
// kernels change neither its pitch nor its level. (Linear interpolation
// itself lowers it by 0.02 dB there, 0.07 dB at twice the frequency.)
TEST_F (InterpolationTone, ASineKeepsItsPitchAndLevelWithEveryChoice)
{
    const Tone tone { sineTable (40 * 1100, 40.0, 0.5f), {}, 40, 60, 67 };
    ASSERT_TRUE (write (tone));
    const double f0 = tone.playedHz();
    constexpr int from = rate / 5, length = rate;

    struct Measured
    {
        double cents, db;
    };
    auto measure = [&] (const char* interpolation)
    {
        const auto sound = ours ({ "--interpolation", interpolation });
        if ((int) sound.size() < from + length)
            return Measured {};
        const double hz = bandPassedFundamental (sound.data() + from, length, rate, f0);
        return Measured { 1200.0 * std::log2 (hz / f0), 20.0 * std::log10 (toneAmplitude (sound.data() + from, length, f0, rate)) };
    };

    const auto linear = measure ("linear");
    EXPECT_NEAR (linear.cents, 0.0, 0.1);
    for (const char* choice : { "cubic", "sinc" })
    {
        const auto heard = measure (choice);
        std::cout << "[ figures  ] " << choice << ": pitch " << heard.cents - linear.cents << " cents, level "
                  << heard.db - linear.db << " dB from linear's\n";
        EXPECT_NEAR (heard.cents, linear.cents, 0.1) << choice;
        EXPECT_NEAR (heard.db, linear.db, 0.1) << choice;
    }
}
