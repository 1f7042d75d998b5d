// Real SFZ instruments: FluidR3_GM's orchestral presets exported to SFZ by
// Debian's Polyphone editor, each played through the SFZ reader beside the
// same preset played from the SoundFont. What the two paths share (sample
// data, keys, tuning, loops, envelopes, filter) should give the same
// spectral balance, with the overall level set aside.
#include "RenderRig.h"

#include "support/RenderDistance.h"
#include "support/TemporaryHome.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
const juce::File polyphone ("/usr/bin/polyphone");
const juce::File soundFont ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

constexpr int rate = (int) RenderRig::sampleRate;
constexpr double slotSeconds = 2.0;
constexpr double heldSeconds = 1.2;
constexpr double spectrumFrom = 0.1;
constexpr double spectralLimitDb = 3.0;

struct Preset
{
    const char* file; // as Polyphone names it in the bank's folder
    int program;
    int keys[2];
};

const Preset presets[] = {
    { "040_Violin.sfz", 40, { 60, 76 } },
    { "042_Cello.sfz", 42, { 36, 55 } },
    { "048_Strings.sfz", 48, { 48, 72 } },
    { "056_Trumpet.sfz", 56, { 58, 72 } },
    { "060_French Horns.sfz", 60, { 45, 62 } },
    { "068_Oboe.sfz", 68, { 62, 76 } },
    { "071_Clarinet.sfz", 71, { 50, 67 } },
    { "073_Flute.sfz", 73, { 67, 81 } },
};

// The preset's notes one slot after the other at velocity 100, after a
// program change when `program` is given (the SoundFont side; the SFZ file
// is a bank of one instrument).
juce::MidiMessageSequence notesOf (const Preset& preset, bool program)
{
    juce::MidiMessageSequence sequence;
    for (size_t i = 0; i < std::size (preset.keys); ++i)
    {
        const double start = (double) i * slotSeconds;
        if (program)
            sequence.addEvent (juce::MidiMessage::programChange (1, preset.program), start);
        sequence.addEvent (juce::MidiMessage::noteOn (1, preset.keys[i], (juce::uint8) 100), start);
        sequence.addEvent (juce::MidiMessage::noteOff (1, preset.keys[i]), start + heldSeconds);
    }
    sequence.updateMatchedPairs();
    return sequence;
}

double spectralDistance (const juce::AudioBuffer<float>& ours, const juce::AudioBuffer<float>& theirs, size_t slot)
{
    const int from = (int) (((double) slot * slotSeconds + spectrumFrom) * rate);
    const int length = (int) ((heldSeconds - spectrumFrom) * rate);
    return levelNormalisedDistanceDb (thirdOctaveBandsDb (ours, from, length, rate), thirdOctaveBandsDb (theirs, from, length, rate));
}
} // namespace

class PolyphoneConversion : public ::testing::Test
{
protected:
    // One export for the whole suite: Polyphone writes every preset of the
    // SoundFont (about 150 MB of samples) in a few seconds.
    static void SetUpTestSuite()
    {
        if (! polyphone.existsAsFile() || ! soundFont.existsAsFile())
            return;
        home = std::make_unique<TemporaryHome>();
        // Polyphone is a Qt program: without a display it needs Qt's
        // offscreen platform, and a runtime folder of its own.
        const auto runtime = home->home().getChildFile ("runtime");
        runtime.createDirectory();
        const auto exported = home->home().getChildFile ("export");
        exported.createDirectory();
        run = runTool ("/usr/bin/env",
                       { "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.getFullPathName(), polyphone.getFullPathName(), "-3", "-i", soundFont.getFullPathName(), "-d", exported.getFullPathName(), "-o", "fluid", "-c", "110" },
                       home->home());
        // "-c 110": file names start with the program number, a folder per bank.
        bankFolder = exported.getChildFile ("fluid/000");
    }

    static void TearDownTestSuite() { home.reset(); }

    void SetUp() override
    {
        if (! polyphone.existsAsFile())
            GTEST_SKIP() << "polyphone is not installed";
        if (! soundFont.existsAsFile())
            GTEST_SKIP() << soundFont.getFullPathName() << " is not installed";
        ASSERT_TRUE (bankFolder.isDirectory()) << "polyphone exited with " << run.exitCode << ": " << run.output << run.errors;
    }

    static std::unique_ptr<TemporaryHome> home;
    static ToolRun run;
    static juce::File bankFolder;
};

std::unique_ptr<TemporaryHome> PolyphoneConversion::home;
ToolRun PolyphoneConversion::run;
juce::File PolyphoneConversion::bankFolder;

TEST_F (PolyphoneConversion, ExportedOrchestralPresetsSoundAsTheSoundFontDoes)
{
    const int length = (int) (std::size (presets[0].keys) * slotSeconds * rate);
    std::cout << "[ figures  ] FluidR3_GM presets exported by polyphone: spectral distance to the SoundFont, dB\n";
    for (const auto& preset : presets)
    {
        const auto file = bankFolder.getChildFile (preset.file);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto ours = renderSequence (file, notesOf (preset, false), length);
        const auto theirs = renderSequence (soundFont, notesOf (preset, true), length);
        for (size_t i = 0; i < std::size (preset.keys); ++i)
        {
            const double distance = spectralDistance (ours, theirs, i);
            std::cout << "[ figures  ]   " << std::left << std::setw (22) << preset.file << " key " << std::setw (3) << preset.keys[i]
                      << std::right << std::fixed << std::setprecision (2) << std::setw (7) << distance << "\n";
            EXPECT_LE (distance, spectralLimitDb) << preset.file << " key " << preset.keys[i];
        }
    }
    std::cout.copyfmt (std::ios (nullptr));
}
