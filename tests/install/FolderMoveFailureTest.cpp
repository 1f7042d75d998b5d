#include "InstallRun.h"
#include "download/FolderMove.h"
#include "download/InstallRecovery.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
namespace
{
const FileMap newBank = { { "Cuerdas.sfz", "<region> sample=violin.wav" }, { "samples/violin.wav", "RIFF new" } };
const FileMap oldBank = { { "Cuerdas.sfz", "old" }, { "OnlyOld.sfz", "old only" }, { ".instalado", "{}" } };

// Which renames refuse, the way Windows refuses to rename a folder while a
// file inside it is open: a rename whose source is one of the held folders
// fails as many times as it is told (-1: every time).
class HeldFolders
{
public:
    HeldFolders()
    {
        setFolderMoveAttemptForTesting ([this] (const juce::File& from, const juce::File& to)
                                        {
                                            auto& left = refusals[from.getFullPathName()];
                                            ++attempts[from.getFullPathName()];
                                            if (left != 0)
                                            {
                                                if (left > 0)
                                                    --left;
                                                return false;
                                            }
                                            return from.moveFileTo (to);
                                        });
    }

    ~HeldFolders() { setFolderMoveAttemptForTesting (nullptr); }

    void hold (const juce::File& folder, int times) { refusals[folder.getFullPathName()] = times; }
    int attemptsOn (const juce::File& folder) { return attempts[folder.getFullPathName()]; }

private:
    std::map<juce::String, int> refusals;
    std::map<juce::String, int> attempts;
};

struct HoldCase
{
    const char* label;
    int bankHeld;     // refusals to move the installed bank aside
    int stagingHeld;  // refusals to move the unpacked bank in
    int previousHeld; // refusals to move the old bank back
    InstallResult result;
    bool newInPlace;
    bool oldLeftAside; // the old bank waits in the previous-installation folder
};

class HeldWhileInstalling : public testing::TestWithParam<HoldCase>
{
};
} // namespace

TEST_P (HeldWhileInstalling, NothingIsLost)
{
    const auto& c = GetParam();
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, oldBank);

    HeldFolders held;
    held.hold (paths.bankFolder, c.bankHeld);
    // The archive keeps its content at the top, so the staging folder itself
    // is what moves in.
    held.hold (paths.stagingFolder, c.stagingHeld);
    held.hold (paths.previousFolder, c.previousHeld);

    EXPECT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank))).result, c.result);

    if (c.newInPlace)
    {
        auto installed = readFiles (paths.bankFolder);
        installed.erase (".instalado");
        EXPECT_EQ (installed, newBank);
    }
    else if (c.oldLeftAside)
    {
        EXPECT_EQ (readFiles (paths.previousFolder), oldBank);
        EXPECT_FALSE (paths.bankFolder.exists());
    }
    else
    {
        EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
    }
    EXPECT_FALSE (paths.stagingFolder.exists());
    EXPECT_FALSE (paths.partFile.exists());

    if (c.bankHeld != 0)
        EXPECT_GT (held.attemptsOn (paths.bankFolder), 1) << "a refused rename is tried again";

    // Whatever the attempt left, the next start puts the old bank back (or
    // keeps the new one) once nothing holds the folders any more.
    held.hold (paths.previousFolder, 0);
    recoverInterruptedInstalls (box.banks());
    EXPECT_FALSE (paths.previousFolder.exists());
    if (! c.newInPlace)
        EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
}

INSTANTIATE_TEST_SUITE_P (
    Renames,
    HeldWhileInstalling,
    testing::Values (
        HoldCase { "BankHeldBriefly", 2, 0, 0, InstallResult::ok, true, false },
        HoldCase { "BankHeldThroughout", -1, 0, 0, InstallResult::swapFailed, false, false },
        HoldCase { "NewBankHeldThroughout", 0, -1, 0, InstallResult::swapFailed, false, false },
        HoldCase { "NewBankAndOldBankHeld", 0, -1, -1, InstallResult::swapFailed, false, true }),
    [] (const testing::TestParamInfo<HoldCase>& info) { return std::string (info.param.label); });
} // namespace quenvar::test
