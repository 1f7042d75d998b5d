/*
 * Builds the folders searched for banks, in order: each name under local, roaming and machine data
 * folders, then the program's folder and its ancestors, then the working folder's "Assets" and the
 * working folder. namedFoldersIn appends each name to every folder of such a list.
 */
#include "BankSearchFolders.h"

#include "platform/UserFolders.h"

namespace quenvar
{
namespace
{
const char* const folderNames[] = { "Velmora", "Quenvar" };
constexpr int maxProgramFolders = 6;

void addProgramFolderAndAncestors (std::vector<juce::File>& folders)
{
    auto folder = platform::moduleFolder();
    // At most six folders, stopping at an empty one or at a root, whose parent is itself: from
    // "/a/b" this adds "/a/b" and "/a", never "/".
    for (int i = 0; i < maxProgramFolders && folder != juce::File(); ++i)
    {
        if (folder.getParentDirectory() == folder)
            break;
        folders.push_back (folder);
        folder = folder.getParentDirectory();
    }
}
} // namespace

std::vector<juce::File> bankSearchFolders()
{
    std::vector<juce::File> folders;

    // The name is the outer loop, so all "Velmora" folders come before any "Quenvar" folder.
    for (const auto* name : folderNames)
        for (const auto& base : { platform::localAppDataFolder(), platform::roamingAppDataFolder(), platform::machineDataFolder() })
            if (base != juce::File())
                folders.push_back (base.getChildFile (name));

    addProgramFolderAndAncestors (folders);

    const auto working = platform::workingFolder();
    folders.push_back (working.getChildFile ("Assets"));
    folders.push_back (working);
    return folders;
}

std::vector<juce::File> namedFoldersIn (const std::vector<juce::File>& folders)
{
    std::vector<juce::File> named;
    for (const auto* name : folderNames)
        for (const auto& folder : folders)
            if (folder != juce::File())
                named.push_back (folder.getChildFile (name));
    return named;
}
} // namespace quenvar
