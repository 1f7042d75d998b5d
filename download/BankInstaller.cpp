#include "BankInstaller.h"

#include "ArchiveExtractor.h"
#include "BankPaths.h"
#include "DiskSpace.h"
#include "FolderMove.h"
#include "InstallRecovery.h"
#include "InstallationMarker.h"
#include "PlainFolderName.h"

namespace quenvar
{
// The folder name comes from the catalogue. Beyond the name rule, the bank
// folder must really come out directly inside the banks folder.
bool isBankFolderName (const juce::File& banksFolder, const juce::String& folderName)
{
    return banksFolder != juce::File()
           && isPlainFolderName (folderName)
           && banksFolder.getChildFile (folderName).getParentDirectory() == banksFolder;
}

namespace
{
bool prepareStaging (const juce::File& stagingFolder)
{
    stagingFolder.deleteRecursively();
    return stagingFolder.createDirectory().wasOk();
}

// The archive holds either the bank's folder at its top level or the bank's
// content directly.
juce::File contentRoot (const juce::File& stagingFolder, const juce::String& folderName)
{
    const auto inner = stagingFolder.getChildFile (folderName);
    return inner.isDirectory() ? inner : stagingFolder;
}

void report (const StepObserver& reachedStep, InstallStep step)
{
    if (reachedStep != nullptr)
        reachedStep (step);
}

// Moves the new bank into place; on failure the earlier installation (if
// any) is back in place. The previous-installation folder is left for the
// caller to delete once the new bank is in place.
bool swapIntoPlace (const juce::File& newContent, const BankPaths& paths, const StepObserver& reachedStep)
{
    // A swap cut short by a crash may have left the only whole copy of the
    // bank in the previous-installation folder: settle that first, so that
    // it is not deleted below as a mere leftover.
    finishOrRollBackSwap (paths);
    paths.previousFolder.deleteRecursively();

    const bool hadOld = paths.bankFolder.exists();
    // A folder that cannot be moved aside stays where it is, whole; a move
    // back that fails too leaves the old bank whole in the previous-
    // installation folder, which the next start or attempt moves back
    // (finishOrRollBackSwap).
    if (hadOld && ! moveFolder (paths.bankFolder, paths.previousFolder))
        return false;
    report (reachedStep, InstallStep::oldMovedAside);

    if (! moveFolder (newContent, paths.bankFolder))
    {
        if (hadOld)
            moveFolder (paths.previousFolder, paths.bankFolder);
        return false;
    }
    report (reachedStep, InstallStep::newMovedIn);

    return true;
}

// The sizes the archive's directory promises, against the free space; the
// archive itself stays on disk until unpacking ends. Unpacking far past the
// free space could only fail, and would be mistaken for a damaged archive.
bool contentFits (const juce::File& partFile, const juce::File& banksFolder)
{
    return unpackedSize (partFile) <= freeSpaceFor (banksFolder);
}

// A stop asked for while unpacking wins over whatever failure it caused.
InstallResult endUnpacking (Unpacking unpacking, const BankPaths& paths, const juce::File& partFile, const StopQuery& shouldStop)
{
    partFile.deleteFile();
    if (unpacking == Unpacking::complete)
        return InstallResult::ok;

    paths.stagingFolder.deleteRecursively();
    if (unpacking == Unpacking::stopped || (shouldStop != nullptr && shouldStop()))
        return InstallResult::stopped;

    return unpacking == Unpacking::writeFailed ? InstallResult::noSpace : InstallResult::unpackFailed;
}
} // namespace

InstallResult installBank (const juce::File& banksFolder,
                           const juce::File& partFile,
                           const juce::String& folderName,
                           const juce::String& verifiedDigest,
                           const juce::var& catalogueEntry,
                           const ProgressSink& progress,
                           const StopQuery& shouldStop,
                           const StepObserver& reachedStep)
{
    if (! isBankFolderName (banksFolder, folderName))
    {
        partFile.deleteFile();
        return InstallResult::swapFailed;
    }

    const auto paths = bankPathsFor (banksFolder, folderName);

    if (! contentFits (partFile, banksFolder))
    {
        partFile.deleteFile();
        return InstallResult::noSpace;
    }

    const auto unpacking = prepareStaging (paths.stagingFolder)
                               ? extractArchive (partFile, paths.stagingFolder, progress, shouldStop)
                               : Unpacking::refused;
    const auto unpackResult = endUnpacking (unpacking, paths, partFile, shouldStop);
    if (unpackResult != InstallResult::ok)
        return unpackResult;

    // The bank is usable without its marker, so a failed write is not an
    // error; discovery merely skips the bank until a later installation.
    const auto newContent = contentRoot (paths.stagingFolder, folderName);
    writeInstallationMarker (newContent, catalogueEntry, verifiedDigest, juce::Time::getCurrentTime());
    report (reachedStep, InstallStep::markerWritten);

    const bool swapped = swapIntoPlace (newContent, paths, reachedStep);
    paths.stagingFolder.deleteRecursively();
    if (! swapped)
        return InstallResult::swapFailed;
    report (reachedStep, InstallStep::stagingRemoved);

    paths.previousFolder.deleteRecursively();
    return InstallResult::ok;
}
} // namespace quenvar
