/*
 * Covers what survives an interrupted installation: a child process killed at each step, swap
 * states built by hand, work files of several banks, and an archive whose declared sizes exceed
 * the free space. For a killed install, the parent starts this same executable again with a gtest
 * filter and two environment variables. One names the banks folder and the other names the step at
 * which to die. The parent then runs recoverInterruptedInstalls itself and expects one whole bank:
 * the new bank if the child died after moving it in, the old bank otherwise. Every case also
 * expects the part file and the staging folder to be gone.
 */
#include "InstallRun.h"

#include "download/DiskSpace.h"
#include "download/InstallRecovery.h"
#include "download/InstalledBanks.h"

#include <gtest/gtest.h>

#include <cstdlib>

// An installation killed at each of its steps, then start-up recovery. The
// kill happens in a child process of this test program, which runs the
// installation and ends itself abruptly (no clean-up, no destructors, as a
// crash would) when the installation reports the chosen step. The parent
// prepares the banks folder, which the child finds through the inherited
// home, and judges what the child left.

namespace quenvar::test
{
namespace
{
// Set only in the child's environment; its value is either a name from stepName or "unpacking".
constexpr const char* childVariable = "VELMORA_TEST_INSTALL_CRASH_AT";
// A distinctive code, so the parent can tell a deliberate death from a gtest failure or any other
// exit.
constexpr int killedExitCode = 37;

const FileMap newBank = { { "Cuerdas.sfz", "<region> sample=violin.wav" }, { "samples/violin.wav", "RIFF new" }, { "samples/viola.wav", "RIFF new" } };
const FileMap oldBank = { { "Cuerdas.sfz", "old" }, { "OnlyOld.sfz", "old only" }, { ".instalado", "{}" } };

// Returns the string the parent passes for each step; a value outside the enum gives an empty
// string, which never equals a requested step.
juce::String stepName (InstallStep step)
{
    switch (step)
    {
        case InstallStep::markerWritten:
            return "markerWritten";
        case InstallStep::oldMovedAside:
            return "oldMovedAside";
        case InstallStep::newMovedIn:
            return "newMovedIn";
        case InstallStep::stagingRemoved:
            return "stagingRemoved";
    }
    return {};
}

// The marker depends on the digest and the time, so bank contents are compared without it.
FileMap withoutMarker (FileMap files)
{
    files.erase (".instalado");
    return files;
}

TEST (InstallCrashChild, RunsOnlyAsChild)
{
    // Empty in an ordinary run, so this test skips itself unless installAndDie started the
    // process.
    const auto crashAt = juce::SystemStats::getEnvironmentVariable (childVariable, {});
    if (crashAt.isEmpty())
        GTEST_SKIP() << "run by InstallKilled";

    // std::_Exit runs no atexit handlers and no destructors, so files and folders stay exactly as
    // the installation left them at that instant.
    const auto crash = []
    { std::_Exit (killedExitCode); };
    const ProgressSink duringUnpacking = [&] (double fraction)
    {
        // "unpacking" has no InstallStep of its own, so the child dies on the first progress
        // report at or past half, partway through unpacking.
        if (crashAt == "unpacking" && fraction >= 0.5)
            crash();
    };
    const StepObserver atStep = [&] (InstallStep step)
    {
        if (stepName (step) == crashAt)
            crash();
    };

    const auto banks = juce::File (juce::SystemStats::getEnvironmentVariable ("VELMORA_TEST_BANKS", {}));
    // The parent wrote the archive at the path bankPathsFor gives for this banks folder and bank
    // name, so deriving the path the same way finds it.
    const auto partFile = bankPathsFor (banks, bankName).partFile;
    // The stop query is nullptr. If no step matches, the installation completes and the FAIL below
    // ends the child with an ordinary gtest failure, which the parent's exit-code check then
    // reports.
    installBank (banks, partFile, bankName, digest, catalogueEntry(), duringUnpacking, nullptr, atStep);
    FAIL() << "the installation went past " << crashAt;
}

struct CrashCase
{
    // Either a stepName string or "unpacking".
    const char* step;
    bool newBankWins; // the step comes after the new bank took its place
};

class InstallKilled : public testing::TestWithParam<CrashCase>
{
protected:
    // Runs the installation in a child process that dies at the step.
    void installAndDie()
    {
        const auto paths = box.paths();
        writeFiles (paths.bankFolder, oldBank);
        // Here the entries sit under a top folder named like the bank, with the same files as
        // newBank.
        ASSERT_TRUE (writeArchive (paths.partFile, zipWithBuilder (itemsOf (newBank, "Norvane Orquesta/"))));

        juce::ChildProcess child;
        {
            // The scoped variables exist only while start runs, so the child inherits them and the
            // parent's environment is restored afterwards.
            const juce::String banks = box.banks().getFullPathName();
            ScopedEnvironment where ("VELMORA_TEST_BANKS", banks.toRawUTF8());
            ScopedEnvironment when (childVariable, GetParam().step);
            const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            // The filter makes the new process run only the child test.
            ASSERT_TRUE (child.start (juce::StringArray { self.getFullPathName(), "--gtest_filter=InstallCrashChild.RunsOnlyAsChild" }));
        }

        // Reads until the child ends so its output cannot block on a full pipe; the output is
        // printed if the exit code is wrong.
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        ASSERT_EQ (child.getExitCode(), (juce::uint32) killedExitCode) << output;
    }

    InstallSandbox box;
};

TEST_P (InstallKilled, RecoveryLeavesOneWholeMarkedBankAndNoLeftovers)
{
    installAndDie();
    const auto paths = box.paths();

    // Before recovery the bank may be missing, but discovery never offers a
    // work folder in its place.
    const auto offered = findInstalledBankFolder();
    EXPECT_TRUE (offered == juce::File() || offered == paths.bankFolder) << offered.getFullPathName();

    // Recovery runs in the parent, after the child is gone, just as the program's next start would
    // run it.
    recoverInterruptedInstalls (box.banks());

    const auto installed = readFiles (paths.bankFolder);
    if (GetParam().newBankWins)
    {
        EXPECT_EQ (withoutMarker (installed), newBank);
        // The kept bank must carry the installer's own marker with a sha256 field, not the "{}"
        // from the old bank.
        EXPECT_TRUE (juce::JSON::parse (paths.bankFolder.getChildFile (".instalado").loadFileAsString()).hasProperty ("sha256"));
    }
    else
    {
        EXPECT_EQ (installed, oldBank);
    }

    EXPECT_FALSE (paths.partFile.exists());
    EXPECT_FALSE (paths.stagingFolder.exists());
    EXPECT_FALSE (paths.previousFolder.exists());
    // After recovery, discovery must find the real bank folder, not just any acceptable answer.
    EXPECT_EQ (findInstalledBankFolder(), paths.bankFolder);
}

// Listed in installation order; the first three end with the old bank restored, the last two with
// the new bank kept.
INSTANTIATE_TEST_SUITE_P (Steps,
                          InstallKilled,
                          testing::Values (CrashCase { "unpacking", false },
                                           CrashCase { "markerWritten", false },
                                           CrashCase { "oldMovedAside", false },
                                           CrashCase { "newMovedIn", true },
                                           CrashCase { "stagingRemoved", true }),
                          [] (const auto& info)
                          { return std::string (info.param.step); });

// States an interrupted swap can leave, including the one left by an older
// installer that deleted the backup before writing the new bank's marker.
struct LeftState
{
    const char* label;
    // Which of the two folders exist, and whether each holds a ".instalado" marker.
    bool bankFolder, bankMarked, previousFolder, previousMarked;
    const char* expected; // "old", "new" or "none"
};

class InterruptedSwap : public testing::TestWithParam<LeftState>
{
};

TEST_P (InterruptedSwap, IsFinishedOrRolledBack)
{
    InstallSandbox box;
    const auto paths = box.paths();
    const auto& state = GetParam();
    // The new bank is always the single "nuevo.sfz"; "marked" only adds a ".instalado" beside it.
    if (state.bankFolder)
        writeFiles (paths.bankFolder, state.bankMarked ? FileMap { { "nuevo.sfz", "new" }, { ".instalado", "{}" } } : FileMap { { "nuevo.sfz", "new" } });
    if (state.previousFolder)
        writeFiles (paths.previousFolder, state.previousMarked ? oldBank : withoutMarker (oldBank));

    recoverInterruptedInstalls (box.banks());

    const auto files = readFiles (paths.bankFolder);
    if (juce::String (state.expected) == "old")
        EXPECT_EQ (withoutMarker (files), withoutMarker (oldBank));
    else if (juce::String (state.expected) == "new")
        EXPECT_EQ (withoutMarker (files), (FileMap { { "nuevo.sfz", "new" } }));
    else
        EXPECT_FALSE (paths.bankFolder.exists());
    EXPECT_FALSE (paths.previousFolder.exists());
}

// Read across, a marked backup is restored unless the bank beside it is also marked. A backup
// alone is restored whether marked or not. With neither folder marked, the bank in place is kept.
INSTANTIATE_TEST_SUITE_P (
    States,
    InterruptedSwap,
    testing::Values (LeftState { "NewUnmarkedBesideMarkedBackup", true, false, true, true, "old" },
                     LeftState { "NewMarkedBesideMarkedBackup", true, true, true, true, "new" },
                     LeftState { "OnlyMarkedBackup", false, false, true, true, "old" },
                     LeftState { "OnlyUnmarkedBackup", false, false, true, false, "old" },
                     LeftState { "NeitherMarked", true, false, true, false, "new" },
                     LeftState { "NoBackupAtAll", true, true, false, false, "new" }),
    [] (const auto& info)
    { return std::string (info.param.label); });

TEST (InstallRecovery, RemovesEveryBanksWorkFilesAndNothingElse)
{
    InstallSandbox box;
    const auto other = box.paths ("Otro");
    writeFiles (other.bankFolder, { { "a.sfz", "x" }, { ".instalado", "{}" } });
    // Another bank's staging folder and part file, plus the default bank's staging folder with a
    // nested folder, all of which recovery must remove.
    writeFiles (other.stagingFolder, { { "a.sfz", "half" } });
    writeFiles (box.paths().stagingFolder, { { "Norvane Orquesta/a.sfz", "half" } });
    ASSERT_TRUE (other.partFile.replaceWithText ("part"));
    // A hidden folder and a zip file that are neither staging folders nor part files; both must
    // survive recovery.
    writeFiles (box.banks(), { { ".oculto/a.sfz", "not ours" }, { "notas.zip", "not a part file" } });

    recoverInterruptedInstalls (box.banks());

    EXPECT_FALSE (other.stagingFolder.exists());
    EXPECT_FALSE (other.partFile.exists());
    EXPECT_FALSE (box.paths().stagingFolder.exists());
    // The other bank's installed folder, marker included, is left untouched.
    EXPECT_EQ (readFiles (other.bankFolder), (FileMap { { "a.sfz", "x" }, { ".instalado", "{}" } }));
    EXPECT_TRUE (box.banks().getChildFile (".oculto/a.sfz").existsAsFile());
    EXPECT_TRUE (box.banks().getChildFile ("notas.zip").existsAsFile());
}

TEST (InstallBank, RefusesContentBeyondTheFreeSpaceBeforeUnpacking)
{
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, oldBank);

    // Each entry promises nearly 4 GiB; enough of them outgrow any volume
    // the tests run on.
    const auto freeBytes = freeSpaceFor (box.banks());
    // 0xffffff00 is 4,294,967,040 bytes. For example, with 10,000,000,000 bytes free, the integer
    // division gives 2, plus 2 makes 4 entries declaring about 17.2 GB. Since free space is below
    // (quotient + 1) entries, quotient + 2 entries always exceed it.
    const auto entries = (int) (freeBytes / 0xffffff00LL) + 2;
    std::vector<ZipItem> items;
    for (int i = 0; i < entries; ++i)
        items.push_back ({ "muestra" + std::to_string (i) + ".wav", "RIFF", false, 0xffffff00u });

    const auto run = installArchive (box, rawZip (items));

    EXPECT_EQ (run.result, InstallResult::noSpace);
    // The refusal rests on the declared sizes alone, before any entry is written.
    EXPECT_TRUE (run.progress.empty()) << "nothing was unpacked";
    EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
    EXPECT_FALSE (paths.partFile.exists());
    EXPECT_FALSE (paths.stagingFolder.exists());
}
} // namespace
} // namespace quenvar::test
