#include "InstalledBanks.h"

#include "platform/Environment.h"
#include "BanksFolder.h"
#include "InstallationMarker.h"

namespace quenvar
{
namespace
{
const char* const preferredBankName = "Norvane Orquesta";

bool downloadedBanksIgnored()
{
    return platform::environmentVariable ("VELMORA_SIN_DESCARGADOS").isNotEmpty();
}

// Work folders of an installation (".<name>.nuevo", ".<name>.viejo") are
// hidden; a backup cut off mid-swap may be half deleted, and start-up
// recovery puts it back under the bank's own name if it is still needed.
bool isOfferable (const juce::File& folder)
{
    return ! folder.getFileName().startsWithChar ('.') && isInstalledBankFolder (folder);
}

// Upper-case comparison decides where "_" and the other characters between
// "Z" and "a" fall relative to letters.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
}

juce::File firstInstalledSubFolder (const juce::File& banksFolder)
{
    auto folders = banksFolder.findChildFiles (juce::File::findDirectories, false, "*");
    std::sort (folders.begin(), folders.end(), comesBefore);

    for (const auto& folder : folders)
        if (isOfferable (folder))
            return folder;

    return {};
}
} // namespace

juce::File findInstalledBankFolder()
{
    return findInstalledBankFolder (getBanksFolder());
}

juce::File findInstalledBankFolder (const juce::File& banksFolder)
{
    if (downloadedBanksIgnored())
        return {};

    if (banksFolder == juce::File())
        return {};

    const auto preferred = banksFolder.getChildFile (preferredBankName);
    if (isInstalledBankFolder (preferred))
        return preferred;

    return firstInstalledSubFolder (banksFolder);
}
} // namespace quenvar
