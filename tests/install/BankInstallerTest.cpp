/*
 * Exercises installBank, which unpacks an archive held in a part file into a staging folder and
 * then swaps it with the bank's installed folder. The old installation is moved aside into a
 * previous-installation folder and moved back if the new one cannot go in. InstallSandbox supplies
 * a throwaway banks folder and the work paths for a bank name. installArchive runs the installer
 * on an archive and returns its result along with the progress values reported. Each outcome (ok,
 * unpackFailed, stopped, swapFailed) is checked for what it leaves on disk.
 */
#include "InstallRun.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
namespace
{
// Content a new installation must produce, with the sample placed in a subfolder.
const FileMap newBank = { { "Cuerdas.sfz", "<region> sample=violin.wav" }, { "samples/violin.wav", "RIFF new" } };
// A prior installation with a file the new bank lacks and its own .instalado marker, so a complete
// replacement must drop OnlyOld.sfz and replace the marker.
const FileMap oldBank = { { "Cuerdas.sfz", "old" }, { "OnlyOld.sfz", "old only" }, { ".instalado", "{}" } };

FileMap withMarker (FileMap files, const juce::File& bankFolder)
{
    // The installer writes the .instalado marker itself, so its expected content is read back from
    // the installed folder rather than fixed here, and only the other files are compared against
    // fixed content.
    files[".instalado"] = bankFolder.getChildFile (".instalado").loadFileAsString().toStdString();
    return files;
}

// After any installation attempt the work files are gone.
void expectNoWorkFiles (const InstallSandbox& box, const juce::String& folderName = bankName)
{
    // Work paths depend on the folder name, so a test that installs under another name must pass
    // that name here.
    const auto paths = box.paths (folderName);
    EXPECT_FALSE (paths.partFile.exists());
    EXPECT_FALSE (paths.stagingFolder.exists());
    EXPECT_FALSE (paths.previousFolder.exists());
}

struct LayoutCase
{
    const char* label;
    std::string prefix; // where the archive keeps the bank's content
    // Chooses zipWithBuilder or rawZip; the third case differs from the second only in this flag.
    bool useBuilder;
};

class ArchiveLayout : public testing::TestWithParam<LayoutCase>
{
};

// The archive may hold the bank at its top level or under a folder with the bank's name, and both
// layouts must land directly in the bank folder, with the marker added.
TEST_P (ArchiveLayout, InstallsTheContentDirectlyInTheBankFolder)
{
    InstallSandbox box;
    auto items = itemsOf (newBank, GetParam().prefix);
    const auto archive = GetParam().useBuilder ? zipWithBuilder (items) : rawZip (items);

    const auto run = installArchive (box, archive);

    ASSERT_EQ (run.result, InstallResult::ok);
    const auto bankFolder = box.paths().bankFolder;
    EXPECT_EQ (readFiles (bankFolder), withMarker (newBank, bankFolder));
    expectNoWorkFiles (box);
}

// The last argument names each instance after its label instead of an index.
INSTANTIATE_TEST_SUITE_P (Layouts,
                          ArchiveLayout,
                          testing::Values (LayoutCase { "TopLevel", "", true },
                                           LayoutCase { "UnderBankFolder", "Norvane Orquesta/", true },
                                           LayoutCase { "UnderBankFolderWithFolderEntries", "Norvane Orquesta/", false }),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (InstallBank, KeepsAnotherTopLevelFolderAsPartOfTheContent)
{
    InstallSandbox box;
    // Only the bank's own folder is stripped from entry paths; a different top-level folder such
    // as Otra/ stays inside the installed content.
    ASSERT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank, "Otra/"))).result, InstallResult::ok);
    EXPECT_TRUE (box.paths().bankFolder.getChildFile ("Otra/Cuerdas.sfz").existsAsFile());
}

TEST (InstallBank, ReadsBackslashesInEntryNamesAsSeparators)
{
    InstallSandbox box;
    // rawZip lets the entry name keep a backslash, which the installer must turn into a subfolder.
    const auto run = installArchive (box, rawZip ({ { "samples\\violin.wav", "RIFF" } }));

    ASSERT_EQ (run.result, InstallResult::ok);
    EXPECT_TRUE (box.paths().bankFolder.getChildFile ("samples/violin.wav").existsAsFile());
}

TEST (InstallBank, ReplacesAnEarlierInstallationCompletely)
{
    InstallSandbox box;
    const auto bankFolder = box.paths().bankFolder;
    writeFiles (bankFolder, oldBank);

    ASSERT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank))).result, InstallResult::ok);

    EXPECT_EQ (readFiles (bankFolder), withMarker (newBank, bankFolder));
    expectNoWorkFiles (box);
}

TEST (InstallBank, ReportsProgressPerEntryEndingAtOne)
{
    InstallSandbox box;
    // Four entries, one report after each: 1/4, 2/4, 3/4 and finally exactly 1.0.
    const auto run = installArchive (box, zipWithBuilder ({ { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } }));

    ASSERT_EQ (run.result, InstallResult::ok);
    EXPECT_EQ (run.progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
}

TEST (InstallBank, AcceptsEmptyProgressSinkAndStopQuery)
{
    InstallSandbox box;
    const auto partFile = box.paths().partFile;
    writeArchive (partFile, zipWithBuilder (itemsOf (newBank)));

    // Called directly rather than through installArchive so that both callbacks can be null, which
    // means the archive must first be written to the part file.
    EXPECT_EQ (installBank (box.banks(), partFile, bankName, digest, catalogueEntry(), nullptr, nullptr), InstallResult::ok);
}

struct BadArchiveCase
{
    const char* label;
    std::function<juce::MemoryBlock()> archive;
};

class BadArchive : public testing::TestWithParam<BadArchiveCase>
{
};

// Every damaged archive must fail while unpacking, before the swap, so the old files and their
// marker stay exactly as written.
TEST_P (BadArchive, FailsUnpackingAndKeepsTheEarlierInstallation)
{
    InstallSandbox box;
    const auto bankFolder = box.paths().bankFolder;
    writeFiles (bankFolder, oldBank);

    EXPECT_EQ (installArchive (box, GetParam().archive()).result, InstallResult::unpackFailed);

    EXPECT_EQ (readFiles (bankFolder), oldBank);
    expectNoWorkFiles (box);
}

juce::MemoryBlock withDamagedLocalHeader()
{
    // The directory at the end still lists the entry, but its data cannot be
    // found where the directory says it starts.
    auto archive = rawZip ({ { "Cuerdas.sfz", "content that goes missing" } });
    // Overwriting the first byte spoils the first local header's signature while the central
    // directory at the end stays intact.
    static_cast<char*> (archive.getData())[0] = 'X';
    return archive;
}

juce::MemoryBlock cutShort()
{
    auto archive = zipWithBuilder (itemsOf (newBank));
    // Halving the size drops the central directory at the end of the archive, so it cannot be read
    // as a whole.
    archive.setSize (archive.getSize() / 2);
    return archive;
}

INSTANTIATE_TEST_SUITE_P (
    Archives,
    BadArchive,
    testing::Values (BadArchiveCase { "ZeroEntries", [] { return zipWithBuilder ({}); } },
                     BadArchiveCase { "NotAnArchive", [] { return juce::MemoryBlock ("this is no zip file", 19); } },
                     BadArchiveCase { "EmptyFile", [] { return juce::MemoryBlock(); } },
                     BadArchiveCase { "CutShort", cutShort },
                     BadArchiveCase { "EntryDataMissing", withDamagedLocalHeader },
                     BadArchiveCase { "FileWhereAFolderMustGo", [] { return rawZip ({ { "a", "file" }, { "a/b", "below a file" } }); } }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (InstallBank, FailsUnpackingWhenThePartFileIsMissing)
{
    InstallSandbox box;
    const auto partFile = box.paths().partFile;

    // No part file was written, so there is nothing to unpack, and the failure must still leave no
    // work files.
    EXPECT_EQ (installBank (box.banks(), partFile, bankName, digest, catalogueEntry(), nullptr, nullptr), InstallResult::unpackFailed);
    expectNoWorkFiles (box);
}

struct StopCase
{
    const char* label;
    int answersBeforeStop; // how many stop queries answer "no" before the first "yes"
    // Entries finished, and so progress values reported, before the stop takes effect.
    size_t progressReports;
};

class StopRequest : public testing::TestWithParam<StopCase>
{
};

TEST_P (StopRequest, EndsStoppedAndKeepsTheEarlierInstallation)
{
    InstallSandbox box;
    const auto bankFolder = box.paths().bankFolder;
    writeFiles (bankFolder, oldBank);
    int queries = 0;
    // Answers yes from query answersBeforeStop + 1 on. With 2, queries one and two say no, so
    // entries a and b unpack and two reports arrive before the third query stops the run.
    const StopQuery stop = [&] { return ++queries > GetParam().answersBeforeStop; };

    const auto run = installArchive (box, zipWithBuilder ({ { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } }), stop);

    EXPECT_EQ (run.result, InstallResult::stopped);
    EXPECT_EQ (run.progress.size(), GetParam().progressReports);
    EXPECT_EQ (readFiles (bankFolder), oldBank);
    expectNoWorkFiles (box);
}

INSTANTIATE_TEST_SUITE_P (Points,
                          StopRequest,
                          testing::Values (StopCase { "BeforeTheFirstEntry", 0, 0 }, StopCase { "BeforeAMiddleEntry", 2, 2 }),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (InstallBank, ReportsStoppedWhenAStopIsPendingAsAnEntryFails)
{
    InstallSandbox box;
    int queries = 0;
    // Asked before entries 0 and 1, then once more after entry 1 is refused.
    const StopQuery stop = [&] { return ++queries > 2; };

    // The second entry's ../ path is refused; since a stop is pending by then, the run reports
    // stopped instead of unpackFailed.
    const auto run = installArchive (box, rawZip ({ { "a", "1" }, { "../b", "2" } }), stop);

    EXPECT_EQ (run.result, InstallResult::stopped);
    expectNoWorkFiles (box);
}

TEST (InstallBank, CompletesWhenTheStopComesAfterTheLastEntry)
{
    InstallSandbox box;
    bool lastEntryDone = false;
    // The stop query turns true only once the progress sink has seen 1.0, so a stop that arrives
    // after the last entry does not cancel a finished unpack.
    const auto run = installArchive (
        box, zipWithBuilder ({ { "a", "1" }, { "b", "2" } }), [&] { return lastEntryDone; }, bankName, [&] (double fraction) { lastEntryDone = fraction >= 1.0; });

    EXPECT_EQ (run.result, InstallResult::ok);
}

TEST (InstallBank, LeavesTheOldInstallationUntouchedWhenItCannotBeMovedAside)
{
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, oldBank);
    // A previous-installation folder left by a crash that cannot be deleted
    // blocks the way for the old installation.
    makeFolderBeyondPathLimit (paths.previousFolder);

    const auto run = installArchive (box, zipWithBuilder (itemsOf (newBank)));

    // The bank folder still holds oldBank; the previous folder is not checked because it cannot be
    // removed.
    EXPECT_EQ (run.result, InstallResult::swapFailed);
    EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
    EXPECT_FALSE (paths.stagingFolder.exists());
    EXPECT_FALSE (paths.partFile.exists());
}

TEST (InstallBank, MovesTheOldInstallationBackWhenTheNewOneCannotBeMovedIn)
{
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, oldBank);
    // The unpacked folder disappears after the last entry, so there is
    // nothing to move in once the old installation is out of the way.
    const auto removeStaging = [&] (double fraction)
    {
        // Runs inside the final progress report, after unpacking and before the swap, so the old
        // installation is moved aside and then has to be moved back.
        if (fraction >= 1.0)
            removeTree (paths.stagingFolder);
    };

    const auto run = installArchive (box, zipWithBuilder (itemsOf (newBank)), nullptr, bankName, removeStaging);

    EXPECT_EQ (run.result, InstallResult::swapFailed);
    EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
    expectNoWorkFiles (box);
}

TEST (InstallBank, CleansLeftoversOfAnAttemptCutShort)
{
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, oldBank);
    // Staging and previous folders from an interrupted run, the staging one even holding a folder
    // with the bank's name; neither may leak into the new content.
    writeFiles (paths.stagingFolder, { { "stale.sfz", "from a crashed unpack" }, { "Norvane Orquesta/stale.wav", "x" } });
    writeFiles (paths.previousFolder, oldBank);

    ASSERT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank, "Norvane Orquesta/"))).result, InstallResult::ok);

    EXPECT_EQ (readFiles (paths.bankFolder), withMarker (newBank, paths.bankFolder));
    expectNoWorkFiles (box);
}

// A crash between moving the old installation aside and moving the new one
// in leaves only the previous-installation folder.
class SwapCutShort : public testing::Test
{
protected:
    // The bank folder itself is absent, and the old bank remains only in the previous folder.
    void SetUp() override { writeFiles (box.paths().previousFolder, oldBank); }

    InstallSandbox box;
};

TEST_F (SwapCutShort, NextSuccessfulAttemptInstallsTheNewBank)
{
    // With no bank folder to move aside, the new bank goes in and the stale previous folder is
    // cleared.
    ASSERT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank))).result, InstallResult::ok);
    EXPECT_EQ (readFiles (box.paths().bankFolder), withMarker (newBank, box.paths().bankFolder));
    expectNoWorkFiles (box);
}

TEST_F (SwapCutShort, FailedUnpackKeepsTheOldBank)
{
    EXPECT_EQ (installArchive (box, zipWithBuilder ({})).result, InstallResult::unpackFailed);
    // The unpack fails before any swap, so the old bank stays where the crash left it, in the
    // previous folder.
    EXPECT_EQ (readFiles (box.paths().previousFolder), oldBank);
}

TEST_F (SwapCutShort, FailedSwapRestoresTheOldBank)
{
    const auto staging = box.paths().stagingFolder;
    const auto removeStaging = [&] (double fraction)
    {
        if (fraction >= 1.0)
            removeTree (staging);
    };

    // The failed swap puts the bank from the previous folder into the bank folder, even though no
    // bank folder existed beforehand.
    EXPECT_EQ (installArchive (box, zipWithBuilder (itemsOf (newBank)), nullptr, bankName, removeStaging).result, InstallResult::swapFailed);
    EXPECT_EQ (readFiles (box.paths().bankFolder), oldBank);
}

class UnusableFolderName : public testing::TestWithParam<const char*>
{
};

TEST_P (UnusableFolderName, IsRefusedWithoutTouchingTheBanksFolderOrItsParent)
{
    InstallSandbox box;
    // A sibling installed bank that must survive a refused name.
    writeFiles (box.banks(), { { "Otro/.instalado", "{}" } });
    // A snapshot, so the check covers the banks folder and its parent as a whole rather than a few
    // chosen paths.
    const auto before = box.snapshot();

    const auto run = installArchive (box, zipWithBuilder (itemsOf (newBank)), nullptr, GetParam());

    // Each of these names is refused as swapFailed, with nothing on disk changed.
    EXPECT_EQ (run.result, InstallResult::swapFailed);
    auto after = box.snapshot();
    EXPECT_EQ (after, before);
}

INSTANTIATE_TEST_SUITE_P (Names, UnusableFolderName, testing::Values ("", ".", "..", "~", "a/b"));

TEST (InstallBank, RefusesAnEmptyBanksFolder)
{
    // Paths made from an empty folder would start at the file-system root.
    InstallSandbox box;
    const auto partFile = box.paths().partFile;
    writeArchive (partFile, zipWithBuilder (itemsOf (newBank)));
    // A random name, so the root-level checks below cannot hit a folder that already exists.
    const auto folderName = "velmora-install-test-" + juce::String::toHexString (juce::Random().nextInt64());

    const auto result = installBank (juce::File(), partFile, folderName, digest, catalogueEntry(), nullptr, nullptr);

    EXPECT_EQ (result, InstallResult::swapFailed);
    // Both the bank folder name and the dot-prefixed .nuevo name are looked for at the file-system
    // root.
    for (const auto& name : { folderName, "." + folderName + ".nuevo" })
    {
        const juce::File strayFolder ("/" + name);
        EXPECT_FALSE (strayFolder.exists());
        // Removed anyway, so a failing run leaves nothing behind at the root.
        removeTree (strayFolder);
    }
}
} // namespace
} // namespace quenvar::test
