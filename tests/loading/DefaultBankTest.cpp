#include "LoadingRig.h"
#include "banks/DefaultBank.h"
#include "download/BanksFolder.h"
#include "download/InstallationMarker.h"
#include "download/InstalledBanks.h"
#include "platform/UserFolders.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
juce::String found()
{
    return findDefaultBank (findInstalledBankFolder()).getFullPathName();
}

juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not read by the search");
    return file;
}
} // namespace

TEST (DefaultBank, CandidateFoldersInSearchOrder)
{
    TemporaryHome home;
    ScopedWorkingFolder working (home.home().getChildFile ("work"));

    const auto candidates = defaultBankCandidateFolders();
    ASSERT_GE (candidates.size(), 9u);

    const juce::File expectedStart[] = {
        home.dataFolder().getChildFile ("Velmora"),
        home.configFolder().getChildFile ("Velmora"),
        platform::machineDataFolder().getChildFile ("Velmora"),
        home.dataFolder().getChildFile ("Quenvar"),
        home.configFolder().getChildFile ("Quenvar"),
        platform::machineDataFolder().getChildFile ("Quenvar"),
        platform::moduleFolder(),
    };
    for (size_t i = 0; i < std::size (expectedStart); ++i)
        EXPECT_EQ (candidates[i], expectedStart[i]) << i;

    EXPECT_EQ (candidates[candidates.size() - 2], home.home().getChildFile ("work/Assets"));
    EXPECT_EQ (candidates.back(), home.home().getChildFile ("work"));

    const size_t programFolders = candidates.size() - 8;
    EXPECT_LE (programFolders, 6u);
    for (size_t i = 6; i < 6 + programFolders; ++i)
    {
        EXPECT_NE (candidates[i].getParentDirectory(), candidates[i]) << "the root is not searched";
        if (i > 6)
        {
            EXPECT_EQ (candidates[i], candidates[i - 1].getParentDirectory());
        }
    }
}

TEST (DefaultBank, EachHitOutranksTheOnesFoundBeforeIt)
{
    TemporaryHome home;
    const auto work = home.home().getChildFile ("work");
    ScopedWorkingFolder working (work);
    const ScopedEnvironment useDownloads ("VELMORA_SIN_DESCARGADOS", nullptr);

    EXPECT_EQ (found(), "") << "nothing anywhere";

    // Files are added from the weakest rule to the strongest; each one must
    // take over from the one before.
    const juce::File steps[] = {
        work.getChildFile ("Quenvar/zz.SF2"),
        work.getChildFile ("Velmora/zz.sf2"),
        work.getChildFile ("Quenvar/Sonatina_Symphonic_Orchestra.sf2"),
        home.dataFolder().getChildFile ("Quenvar/Velmora/Sonatina_Symphonic_Orchestra.sf2"),
        work.getChildFile ("other.sf2"),
        work.getChildFile ("Assets/other.sf2"),
        home.configFolder().getChildFile ("Quenvar/other.sf2"),
        work.getChildFile ("Sonatina_Symphonic_Orchestra.sf2"),
        home.dataFolder().getChildFile ("Velmora/Sonatina_Symphonic_Orchestra.sf2"),
    };
    for (const auto& file : steps)
    {
        touch (file);
        EXPECT_EQ (found(), file.getFullPathName());
    }

    // A folder carrying the preferred name is no bank.
    home.configFolder().getChildFile ("Velmora/Sonatina_Symphonic_Orchestra.sf2").createDirectory();
    EXPECT_EQ (found(), steps[8].getFullPathName());

    // An installed bank comes first, unless downloaded banks are switched off.
    const auto installed = getBanksFolder().getChildFile ("Norvane Orquesta");
    installed.createDirectory();
    ASSERT_TRUE (writeInstallationMarker (installed, juce::var(), "digest", juce::Time::getCurrentTime()));
    EXPECT_EQ (found(), installed.getFullPathName());

    const ScopedEnvironment ignoreDownloads ("VELMORA_SIN_DESCARGADOS", "1");
    EXPECT_EQ (found(), steps[8].getFullPathName());
}
