#include "Sf2TestSupport.h"

using namespace quenvar;
using namespace quenvar::test;

namespace
{
const juce::File soundFontFolder ("/usr/share/sounds/sf2");
const juce::File soundFont3Folder ("/usr/share/sounds/sf3");

void expectWholeBankPlayable (const juce::File& file, size_t minimumPresets)
{
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed";

    auto bank = std::make_shared<SF2File>();
    juce::String error;
    ASSERT_TRUE (readSoundFont (*bank, file, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ ((int64_t) bank->fileData.getSize(), file.getSize());
    EXPECT_EQ (bank->path, file.getFullPathName());
    EXPECT_GE (bank->presets.size(), minimumPresets);
    ASSERT_EQ (bank->presetRegions.size(), bank->presets.size());

    size_t regions = 0;
    for (size_t i = 0; i < bank->presets.size(); ++i)
    {
        const auto& list = bank->regionsForPreset ((int) i);
        EXPECT_FALSE (list.empty()) << "preset " << i << " " << bank->presets[i].name;
        for (const auto& r : list)
            expectRegionInvariants (r, *bank);
        regions += list.size();
    }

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

TEST (RealBanks, SoundFont3FilesFailCleanly)
{
    // Debian's default-GM.sf3 may point at an .sf2 bank; only real .sf3
    // files are expected to fail.
    int tried = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (soundFont3Folder, false, "*.sf3"))
    {
        auto target = entry.getFile();
        for (int hops = 0; hops < 10 && target.isSymbolicLink(); ++hops)
            target = target.getLinkedTarget();
        if (! target.hasFileExtension (".sf3"))
            continue;

        SF2File bank;
        juce::String error;
        EXPECT_FALSE (readSoundFont (bank, target, error)) << target.getFullPathName();
        EXPECT_EQ (error, sf2message::notSoundFont) << target.getFullPathName();
        ++tried;
    }

    if (tried == 0)
        GTEST_SKIP() << "no SoundFont 3 file installed";
}
