/*
 * Loads SoundFonts installed in the system's sf2 and sf3 folders, skipping a test when its file is
 * absent. The helpers check that a General MIDI bank reads whole and that every preset yields
 * regions. Each region must keep the invariants from Sf2TestSupport. The SoundFont 3 test also
 * compares the sorted preset list with FluidSynth's listing, and the last test cuts that file
 * short in memory to check the failure code.
 */
#include "Sf2TestSupport.h"
#include "support/FluidSynthRender.h"

#include <algorithm>
#include <chrono>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// Fixed system locations; a test using one skips when its file is not there.
const juce::File soundFontFolder ("/usr/share/sounds/sf2");
const juce::File soundFont3Folder ("/usr/share/sounds/sf3");

// Every preset has regions, and every region keeps the model's invariants.
size_t countPlayableRegions (const SF2File& bank)
{
    size_t regions = 0;
    for (size_t i = 0; i < bank.presets.size(); ++i)
    {
        const auto& list = bank.regionsForPreset ((int) i);
        // A preset without regions is reported by index and name, and counting continues.
        EXPECT_FALSE (list.empty()) << "preset " << i << " " << bank.presets[i].name;
        for (const auto& r : list)
            expectRegionInvariants (r, bank);
        regions += list.size();
    }
    return regions;
}

void expectWholeBankPlayable (const juce::File& file, size_t minimumPresets)
{
    // GTEST_SKIP leaves this helper and marks the calling test skipped.
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed";

    auto bank = std::make_shared<SF2File>();
    auto error = BankError::none;
    ASSERT_TRUE (readSoundFont (*bank, file, error)) << error;
    EXPECT_EQ (error, BankError::none);
    // The bank holds the whole file as its data.
    EXPECT_EQ ((int64_t) bank->fileData.getSize(), file.getSize());
    EXPECT_EQ (bank->path, file.getFullPathName());
    EXPECT_GE (bank->presets.size(), minimumPresets);
    // presetRegions is indexed by preset, so the two lengths must match.
    ASSERT_EQ (bank->presetRegions.size(), bank->presets.size());

    const size_t regions = countPlayableRegions (*bank);

    // A General MIDI bank: a piano at bank 0, program 0, and drum kits at 128.
    const auto hasEntry = [&] (int bankNumber, int program)
    {
        for (const auto& p : bank->presets)
            if (p.bank == bankNumber && p.program == program)
                return true;
        return false;
    };
    EXPECT_TRUE (hasEntry (0, 0));
    EXPECT_TRUE (hasEntry (128, 0));
    // Every preset having one region would only make regions equal presets; more means some
    // presets hold several.
    EXPECT_GT (regions, bank->presets.size());
}

} // namespace

TEST (RealBanks, TimGM6mbLoadsEveryPreset)
{
    expectWholeBankPlayable (soundFontFolder.getChildFile ("TimGM6mb.sf2"), 128);
}

TEST (RealBanks, FluidR3GMLoadsEveryPreset)
{
    expectWholeBankPlayable (soundFontFolder.getChildFile ("FluidR3_GM.sf2"), 128);
}

namespace
{
// "bank-program name" of every preset, sorted, as FluidSynth's "inst" lists them.
std::vector<juce::String> presetList (const SF2File& bank)
{
    std::vector<juce::String> list;
    for (const auto& p : bank.presets)
        list.push_back (juce::String (p.bank).paddedLeft ('0', 3) + "-" + juce::String (p.program).paddedLeft ('0', 3) + " " + p.name);
    std::sort (list.begin(), list.end());
    return list;
}
} // namespace

TEST (RealBanks, MuseScoreSoundFont3LoadsTheSamePresetsAsFluidSynth)
{
    const auto file = soundFont3Folder.getChildFile ("MuseScore_General_Lite.sf3");
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed";
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "FluidSynth is not installed";

    auto bank = std::make_shared<SF2File>();
    auto error = BankError::none;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (readSoundFont (*bank, file, error)) << error;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // Read time and decoded size are printed for information; nothing is asserted on them.
    std::cout << "[ figures  ] " << file.getFileName() << ": read in " << took.count() << " s, "
              << bank->fileData.getSize() / (1024 * 1024) << " MiB of decoded samples, "
              << bank->modulators.size() << " modulators stored\n";

    ASSERT_EQ (bank->presetRegions.size(), bank->presets.size());
    const size_t regions = countPlayableRegions (*bank);
    EXPECT_GT (regions, bank->presets.size());

    const auto ours = presetList (*bank);
    const auto theirs = fluidSynthPresets (file);
    // Keeps a failed or empty FluidSynth run from passing as an equal list.
    ASSERT_GT (theirs.size(), 100u) << "FluidSynth listed no presets";
    EXPECT_EQ (ours, theirs);
}

TEST (RealBanks, TruncatedSoundFont3FailsCleanly)
{
    const auto file = soundFont3Folder.getChildFile ("MuseScore_General_Lite.sf3");
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Cuts at half the file and 1000 bytes short of its end; both must fail with missingChunks.
    for (const size_t keep : { bytes.getSize() / 2, bytes.getSize() - 1000 })
    {
        SF2File bank;
        auto error = BankError::none;
        EXPECT_FALSE (readSoundFont (bank, juce::MemoryBlock (bytes.getData(), keep), "/memory/cut.sf3", error)) << keep;
        EXPECT_EQ (error, BankError::missingChunks) << keep;
    }
}
