/*
 * Checks where the banks folder is placed and which installed bank folder findInstalledBankFolder
 * picks. Each test builds a throwaway home or install sandbox and marks folders as installed by
 * writing a marker file into them. It then compares the chosen folder with the expected one, or
 * with an empty juce::File when none should be found. The parameterised Discovery rows cover
 * ordering and skipping rules. The other tests cover the environment switch, the preferred folder
 * name, and markers or bank names that are the wrong kind of entry.
 */
#include "InstallRun.h"
#include "download/BanksFolder.h"
#include "download/InstalledBanks.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
namespace
{
// A folder counts as installed once this marker file sits inside it; every installed folder in
// these tests gets the same small content.
void makeInstalled (const juce::File& folder)
{
    writeFiles (folder, { { ".instalado", "{}" } });
}

TEST (BanksFolder, LiesBelowTheLocalDataFolderAndIsNotCreated)
{
    TemporaryHome home;
    EXPECT_EQ (getBanksFolder(), home.dataFolder().getChildFile ("Velmora/Bancos"));
    // Only the path is computed, and the folder must not be created. That is why a plain
    // TemporaryHome later reads as "nothing installed".
    EXPECT_FALSE (getBanksFolder().exists());

    // A relative XDG_DATA_HOME is expected to be disregarded, so the path falls back to
    // .local/share under the home folder.
    ScopedEnvironment data ("XDG_DATA_HOME", "relativa/no/vale");
    EXPECT_EQ (getBanksFolder(), home.home().getChildFile (".local/share/Velmora/Bancos"));
}

TEST (BanksFolder, IsEmptyWhenNoHomeCanBeFound)
{
    // With both variables unset there is no base to build on, so the folder and the search both
    // come back as an empty juce::File.
    ScopedEnvironment data ("XDG_DATA_HOME", nullptr);
    ScopedEnvironment home ("HOME", nullptr);
    EXPECT_EQ (getBanksFolder(), juce::File());
    EXPECT_EQ (findInstalledBankFolder(), juce::File());
}

TEST (InstalledBanks, FindsNothingWithoutABanksFolder)
{
    TemporaryHome home;
    EXPECT_EQ (findInstalledBankFolder(), juce::File());
}

TEST (InstalledBanks, FindsABankJustInstalled)
{
    InstallSandbox box;
    // ASSERT rather than EXPECT, because if the install failed there is no folder worth comparing.
    ASSERT_EQ (installArchive (box, zipWithBuilder ({ { "a.sfz", "x" } })).result, InstallResult::ok);
    EXPECT_EQ (findInstalledBankFolder(), box.paths().bankFolder);
}

TEST (InstalledBanks, PrefersNorvaneOrquesta)
{
    InstallSandbox box;
    makeInstalled (box.banks().getChildFile ("Alpha"));
    makeInstalled (box.banks().getChildFile ("Norvane Orquesta"));
    // The preferred name wins even though "Alpha" would come first in the ordinary order.
    EXPECT_EQ (findInstalledBankFolder(), box.banks().getChildFile ("Norvane Orquesta"));
}

TEST (InstalledBanks, AreIgnoredWhileVelmoraSinDescargadosHoldsText)
{
    InstallSandbox box;
    makeInstalled (box.banks().getChildFile ("Norvane Orquesta"));

    {
        // Any text in the variable hides installed banks. The second block sets it to an empty
        // value and expects the bank to be found again.
        ScopedEnvironment ignore ("VELMORA_SIN_DESCARGADOS", "1");
        EXPECT_EQ (findInstalledBankFolder(), juce::File());
    }
    {
        ScopedEnvironment empty ("VELMORA_SIN_DESCARGADOS", "");
        EXPECT_EQ (findInstalledBankFolder(), box.banks().getChildFile ("Norvane Orquesta"));
    }
}

// One row of the parameterised search: folders made with a marker, folders made bare, and the name
// expected back.
struct DiscoveryCase
{
    const char* label;
    std::vector<const char*> installed;    // folders holding a marker file
    std::vector<const char*> notInstalled; // folders without one
    const char* expected;                  // nullptr: none
};

class Discovery : public testing::TestWithParam<DiscoveryCase>
{
};

TEST_P (Discovery, ReturnsTheFirstInstalledFolderIgnoringCase)
{
    InstallSandbox box;
    for (const char* name : GetParam().installed)
        makeInstalled (box.banks().getChildFile (name));
    for (const char* name : GetParam().notInstalled)
        box.banks().getChildFile (name).createDirectory();

    // A null expected name means the search must return an empty juce::File.
    const auto expected = GetParam().expected != nullptr ? box.banks().getChildFile (GetParam().expected) : juce::File();
    EXPECT_EQ (findInstalledBankFolder(), expected);
}

// "Alpha" beats "beta" despite its capital letter. "a" beats "_guion" because the names are
// compared upper-cased: 'A' is 0x41 and '_' is 0x5F, while a lower-case 'a' (0x61) would sort
// after '_'. Hidden names starting with '.' are skipped even when they carry a marker. The lambda
// turns each label into the test's name.
INSTANTIATE_TEST_SUITE_P (
    Folders,
    Discovery,
    testing::Values (DiscoveryCase { "CaseIgnored", { "beta", "Alpha" }, {}, "Alpha" },
                     DiscoveryCase { "ComparedInUpperCase", { "_guion", "a" }, {}, "a" },
                     DiscoveryCase { "UninstalledFoldersSkipped", { "zeta" }, { "Alpha", "Norvane Orquesta" }, "zeta" },
                     DiscoveryCase { "HiddenWorkFoldersSkipped", { ".Norvane Orquesta.viejo", ".Norvane Orquesta.nuevo", "Alpha" }, {}, "Alpha" },
                     DiscoveryCase { "OnlyHiddenWorkFolders", { ".Norvane Orquesta.viejo", ".Otro.nuevo" }, {}, nullptr },
                     DiscoveryCase { "NothingInstalled", {}, { "Alpha", "beta" }, nullptr }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (InstalledBanks, DoNotIncludeAFolderWhoseMarkerIsAFolder)
{
    InstallSandbox box;
    // The marker path exists but is a directory, so neither folder counts, not even the one with
    // the preferred name.
    box.banks().getChildFile ("Norvane Orquesta/.instalado").createDirectory();
    box.banks().getChildFile ("Alpha/.instalado").createDirectory();
    makeInstalled (box.banks().getChildFile ("zeta"));

    EXPECT_EQ (findInstalledBankFolder(), box.banks().getChildFile ("zeta"));
}

TEST (InstalledBanks, DoNotIncludeFilesNamedLikeBanks)
{
    InstallSandbox box;
    // A plain file named like a bank is not a folder and is never returned.
    writeFiles (box.banks(), { { "Alpha", "a file, not a folder" } });
    EXPECT_EQ (findInstalledBankFolder(), juce::File());
}
} // namespace
} // namespace quenvar::test
