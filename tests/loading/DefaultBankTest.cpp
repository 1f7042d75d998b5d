#include "LoadingRig.h"
#include "download/BankLibrary.h"
#include "download/BanksFolder.h"
#include "download/InstallationMarker.h"
#include "platform/UserFolders.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
juce::String found()
{
    const BankLibrary library;
    return library.findDefaultBank (library.findInstalledBank()).getFullPathName();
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

    const auto candidates = BankLibrary().searchFolders();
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

// A project whose bank has moved is searched for in the places a fresh start
// looks in, and in the same order: a bank of one name lying in several of
// them is found in the same one by both searches.
TEST (BankLibrary, AMovedBankIsLookedForWhereTheDefaultBankIsAndInTheSameOrder)
{
    TemporaryHome home;
    ScopedWorkingFolder working (home.home().getChildFile ("work"));
    const ScopedEnvironment useDownloads ("VELMORA_SIN_DESCARGADOS", nullptr);
    const BankLibrary library;

    // The places a test may write to: all but the machine-wide and the
    // program's folders.
    std::vector<juce::File> places;
    for (const auto* searched : { &library.searchFolders(), &library.namedFolders() })
        for (const auto& folder : *searched)
            if (folder.isAChildOf (home.home()))
                places.push_back (folder);
    ASSERT_EQ (places.size(), 18u) << "six search folders below the home, each with two named folders";

    for (const auto& place : places)
        touch (place.getChildFile ("Five.sf2"));

    for (const auto& place : places)
    {
        const auto expected = place.getChildFile ("Five.sf2");
        SCOPED_TRACE (expected.getFullPathName());
        EXPECT_EQ (library.findDefaultBank ({}), expected);
        EXPECT_EQ (library.findMovedBank ("C:\\Gone\\Five.sf2"), expected);
        expected.deleteFile();
    }
    EXPECT_EQ (library.findDefaultBank ({}), juce::File());
    EXPECT_EQ (library.findMovedBank ("/gone/Five.sf2"), juce::File());
}
