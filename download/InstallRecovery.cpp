/*
 * Repairs the banks folder after an installation was cut short. Each previous-installation work
 * folder found is resolved through finishOrRollBackSwap(); leftover staging folders and partial
 * downloads are then deleted. Whether the bank folder or its previous folder survives depends on
 * which one holds the installation marker.
 */
#include "InstallRecovery.h"

#include "FolderMove.h"
#include "InstallationMarker.h"

namespace quenvar
{
namespace
{
const juce::String previousSuffix = ".viejo";
const juce::String stagingSuffix = ".nuevo";
const juce::String partSuffix = ".zip.part";

// The bank name F of a work folder called "." + F + suffix; empty otherwise.
juce::String bankNameOfWorkFolder (const juce::String& name, const juce::String& suffix)
{
    // Requires a leading dot, the suffix, and at least one character between them. For example,
    // ".Piano.viejo" gives substring (1, 6) = "Piano", while ".viejo" alone gives empty.
    if (! name.startsWithChar ('.') || ! name.endsWith (suffix) || name.length() <= suffix.length() + 1)
        return {};

    return name.substring (1, name.length() - suffix.length());
}

void restorePrevious (const BankPaths& paths)
{
    // The unmarked bank folder is deleted before the previous installation is moved under its
    // name.
    paths.bankFolder.deleteRecursively();
    moveFolder (paths.previousFolder, paths.bankFolder);
}
} // namespace

void finishOrRollBackSwap (const BankPaths& paths)
{
    if (! paths.previousFolder.isDirectory())
        return;

    if (isInstalledBankFolder (paths.bankFolder))
        paths.previousFolder.deleteRecursively();
    else if (isInstalledBankFolder (paths.previousFolder) || ! paths.bankFolder.exists())
        restorePrevious (paths);
    else
        paths.previousFolder.deleteRecursively();
}

void recoverInterruptedInstalls (const juce::File& banksFolder)
{
    if (banksFolder == juce::File() || ! banksFolder.isDirectory())
        return;

    for (const auto& folder : banksFolder.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        const auto bankName = bankNameOfWorkFolder (folder.getFileName(), previousSuffix);
        if (bankName.isNotEmpty())
            finishOrRollBackSwap (bankPathsFor (banksFolder, bankName));
    }

    // Listed again because the first loop may have moved or deleted folders.
    for (const auto& folder : banksFolder.findChildFiles (juce::File::findDirectories, false, "*"))
        if (bankNameOfWorkFolder (folder.getFileName(), stagingSuffix).isNotEmpty())
            folder.deleteRecursively();

    for (const auto& file : banksFolder.findChildFiles (juce::File::findFiles, false, "*" + partSuffix))
        file.deleteFile();
}
} // namespace quenvar
