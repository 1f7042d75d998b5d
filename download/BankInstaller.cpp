#include "BankInstaller.h"

#include "ArchiveExtractor.h"
#include "BankPaths.h"
#include "InstallationMarker.h"

namespace quenvar
{
// The folder name comes from the catalogue. Legalising it keeps separators
// out but lets "." and ".." through, which would make the bank folder the
// banks folder itself or its parent: refuse anything that is not one plain
// name directly inside the banks folder.
bool isPlainFolderName (const juce::File& banksFolder, const juce::String& folderName)
{
    if (banksFolder == juce::File() || folderName.isEmpty() || folderName == "." || folderName == "..")
        return false;
    if (folderName.containsAnyOf ("/\\"))
        return false;
    return banksFolder.getChildFile (folderName).getParentDirectory() == banksFolder;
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

// A swap cut short between moving the old installation aside and moving the
// new one in leaves the previous-installation folder as the only copy of the
// bank. Put it back first, so that a failure further on still has it to roll
// back to instead of deleting it as a mere leftover.
void recoverInterruptedSwap (const BankPaths& paths)
{
    if (paths.previousFolder.exists() && ! paths.bankFolder.exists())
        paths.previousFolder.moveFileTo (paths.bankFolder);
}

bool swapIntoPlace (const juce::File& newContent, const BankPaths& paths)
{
    recoverInterruptedSwap (paths);
    paths.previousFolder.deleteRecursively();

    const bool hadOld = paths.bankFolder.exists();
    if (hadOld && ! paths.bankFolder.moveFileTo (paths.previousFolder))
        return false;

    if (! newContent.moveFileTo (paths.bankFolder))
    {
        if (hadOld)
            paths.previousFolder.moveFileTo (paths.bankFolder);
        return false;
    }

    return true;
}

InstallResult endUnpacking (bool unpacked, const BankPaths& paths, const juce::File& partFile, const StopQuery& shouldStop)
{
    partFile.deleteFile();
    if (unpacked)
        return InstallResult::ok;

    paths.stagingFolder.deleteRecursively();
    const bool stopRequested = shouldStop != nullptr && shouldStop();
    return stopRequested ? InstallResult::stopped : InstallResult::unpackFailed;
}
} // namespace

InstallResult installBank (const juce::File& banksFolder,
                           const juce::File& partFile,
                           const juce::String& folderName,
                           const juce::String& verifiedDigest,
                           const juce::var& catalogueEntry,
                           const ProgressSink& progress,
                           const StopQuery& shouldStop)
{
    if (! isPlainFolderName (banksFolder, folderName))
    {
        partFile.deleteFile();
        return InstallResult::swapFailed;
    }

    const auto paths = bankPathsFor (banksFolder, folderName);

    const bool unpacked = prepareStaging (paths.stagingFolder)
                          && extractArchive (partFile, paths.stagingFolder, progress, shouldStop);
    const auto unpackResult = endUnpacking (unpacked, paths, partFile, shouldStop);
    if (unpackResult != InstallResult::ok)
        return unpackResult;

    const bool swapped = swapIntoPlace (contentRoot (paths.stagingFolder, folderName), paths);
    paths.stagingFolder.deleteRecursively();
    if (! swapped)
        return InstallResult::swapFailed;

    paths.previousFolder.deleteRecursively();

    // The bank is usable without its marker; discovery merely skips it until
    // a later installation writes one.
    writeInstallationMarker (paths.bankFolder, catalogueEntry, verifiedDigest, juce::Time::getCurrentTime());
    return InstallResult::ok;
}
} // namespace quenvar
