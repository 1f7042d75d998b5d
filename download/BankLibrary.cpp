/*
 * Implements the library's lookups over three lists fixed once in the constructor: the banks
 * folder, the search folders, and those folders' named subfolders. Recovery first takes the banks
 * folder's lock and works only while holding it. findDefaultBank prefers the caller's installed
 * folder, then tries each list in turn: the preferred file across the whole list, then any ".sf2"
 * across it. findMovedBank reduces a saved path to its last part and looks for that name in the
 * banks folder, then the search folders, then the named folders.
 */
#include "BankLibrary.h"

#include "BankSearchFolders.h"
#include "BanksFolder.h"
#include "BanksFolderLock.h"
#include "InstallRecovery.h"
#include "InstalledBanks.h"

#include <functional>

namespace quenvar
{
namespace
{
const char* const preferredBankName = "Sonatina_Symphonic_Orchestra.sf2";

juce::File preferredBankIn (const juce::File& folder)
{
    const auto file = folder.getChildFile (preferredBankName);
    return file.existsAsFile() ? file : juce::File();
}

juce::File firstSoundFontIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // Extensions match without regard to case, as they do on every system
    // whose file names ignore case.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".sf2"))
            return entry.getFile();
    return {};
}

// The first folder for which `look` finds a file.
juce::File firstHit (const std::vector<juce::File>& folders, const std::function<juce::File (const juce::File&)>& look)
{
    // Empty entries are skipped, so an unknown platform folder never stands for a real place.
    for (const auto& folder : folders)
        if (folder != juce::File())
            if (auto found = look (folder); found != juce::File())
                return found;
    return {};
}
} // namespace

BankLibrary::BankLibrary() :
    banksFolder (getBanksFolder()),
    folders (bankSearchFolders()),
    named (namedFoldersIn (folders))
{
}

void BankLibrary::recoverBanksFolder() const
{
    // The lock lives until the end of this method, so recovery runs under it; when another
    // instance holds it, the folder is left as it is.
    const BanksFolderLock lock (banksFolder);

    if (lock.isHeld())
        recoverInterruptedInstalls (banksFolder);
}

juce::File BankLibrary::findInstalledBank() const
{
    return findInstalledBankFolder (banksFolder);
}

juce::File BankLibrary::findDefaultBank (const juce::File& installedBankFolder) const
{
    if (installedBankFolder != juce::File() && installedBankFolder.isDirectory())
        return installedBankFolder;

    // The preferred name is tried across a whole list before any ".sf2": a preferred file in the
    // third search folder wins over another ".sf2" in the first.
    for (const auto* searched : { &folders, &named })
    {
        if (auto found = firstHit (*searched, preferredBankIn); found != juce::File())
            return found;
        if (auto found = firstHit (*searched, firstSoundFontIn); found != juce::File())
            return found;
    }
    return {};
}

// The same places as the default search, with the banks folder first, so a
// moved project finds what a fresh start would have offered.
juce::File BankLibrary::findMovedBank (const juce::String& savedPath) const
{
    const auto name = savedBankName (savedPath);
    // An empty name, "." or ".." would name the searched place itself or its parent rather than a
    // bank inside it, so nothing is looked for.
    if (name.isEmpty() || name == "." || name == "..")
        return {};

    const auto inPlace = [&name] (const juce::File& place)
    {
        const auto candidate = place.getChildFile (name);
        return candidate.exists() ? candidate : juce::File();
    };

    if (auto found = firstHit ({ banksFolder }, inPlace); found != juce::File())
        return found;
    if (auto found = firstHit (folders, inPlace); found != juce::File())
        return found;
    return firstHit (named, inPlace);
}

juce::String BankLibrary::savedBankName (const juce::String& savedPath)
{
    // Trailing separators go first, so "C:\Banks\Piano\" becomes "C:\Banks\Piano"; the later of
    // the two separator kinds then marks the start of "Piano". With no separator, jmax gives -1
    // and the whole string is the name.
    const auto trimmed = savedPath.trimCharactersAtEnd ("/\\");
    const auto lastSeparator = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
    return trimmed.substring (lastSeparator + 1);
}
} // namespace quenvar
