/*
 * Finds a bank to load when none is named. An existing installed-bank folder wins; otherwise four
 * passes run over an ordered list of candidate folders. They look for the preferred bank file,
 * then any .sf2, first in each candidate and then in each candidate's two named subfolders. Every
 * pass covers all candidates before the next begins.
 */
#include "DefaultBank.h"

#include "platform/UserFolders.h"

#include <functional>

namespace quenvar
{
namespace
{
const char* const folderNames[] = { "Velmora", "Quenvar" };
const char* const preferredBankName = "Sonatina_Symphonic_Orchestra.sf2";
constexpr int maxProgramFolders = 6;

void addProgramFolderAndAncestors (std::vector<juce::File>& candidates)
{
    auto folder = platform::moduleFolder();
    for (int i = 0; i < maxProgramFolders && folder != juce::File(); ++i)
    {
        // Stops before the root, which is its own parent, so the root is never a candidate; a
        // module folder /a/b adds /a/b and /a only.
        if (folder.getParentDirectory() == folder)
            break;
        candidates.push_back (folder);
        folder = folder.getParentDirectory();
    }
}

juce::File preferredBankIn (const juce::File& folder)
{
    const auto file = folder.getChildFile (preferredBankName);
    return file.existsAsFile() ? file : juce::File();
}

// Looks only at the folder's direct children and returns whichever .sf2 the directory listing
// yields first, so with several files the choice follows listing order.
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

// The first candidate for which `look` finds a file.
juce::File firstHit (const std::vector<juce::File>& folders, const std::function<juce::File (const juce::File&)>& look)
{
    // A candidate that is the empty file is skipped rather than passed to `look`.
    for (const auto& folder : folders)
        if (folder != juce::File())
            if (auto found = look (folder); found != juce::File())
                return found;
    return {};
}

// The same search one level down, in each candidate's "Velmora" and
// "Quenvar" folder.
juce::File firstHitBelowNamedFolders (const std::vector<juce::File>& folders,
                                      const std::function<juce::File (const juce::File&)>& look)
{
    // Names form the outer loop, so every candidate's first named subfolder is searched before any
    // second named subfolder.
    for (const auto* name : folderNames)
    {
        std::vector<juce::File> below;
        for (const auto& folder : folders)
            if (folder != juce::File())
                below.push_back (folder.getChildFile (name));

        if (auto found = firstHit (below, look); found != juce::File())
            return found;
    }
    return {};
}
} // namespace

std::vector<juce::File> defaultBankCandidateFolders()
{
    std::vector<juce::File> candidates;

    // Bases that resolve to the empty file are left out, so this part of the list can hold fewer
    // than six folders.
    for (const auto* name : folderNames)
        for (const auto& base : { platform::localAppDataFolder(), platform::roamingAppDataFolder(), platform::machineDataFolder() })
            if (base != juce::File())
                candidates.push_back (base.getChildFile (name));

    addProgramFolderAndAncestors (candidates);

    const auto working = platform::workingFolder();
    candidates.push_back (working.getChildFile ("Assets"));
    candidates.push_back (working);
    return candidates;
}

juce::File findDefaultBank (const juce::File& installedBankFolder)
{
    // The installed folder is taken only when it exists as a directory; otherwise the search falls
    // through to the candidates.
    if (installedBankFolder != juce::File() && installedBankFolder.isDirectory())
        return installedBankFolder;

    const auto candidates = defaultBankCandidateFolders();

    if (auto found = firstHit (candidates, preferredBankIn); found != juce::File())
        return found;
    if (auto found = firstHit (candidates, firstSoundFontIn); found != juce::File())
        return found;
    if (auto found = firstHitBelowNamedFolders (candidates, preferredBankIn); found != juce::File())
        return found;
    return firstHitBelowNamedFolders (candidates, firstSoundFontIn);
}
} // namespace quenvar
