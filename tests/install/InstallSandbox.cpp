/*
 * Builds the sandbox every installation test runs in, along with the file helpers they share. It
 * provides a banks folder and an "outside" folder inside a temporary home, a snapshot listing, and
 * map-based writing and reading of files. It can also make and remove folder chains deeper than
 * the system's path limit. Deletion walks trees through POSIX *at calls relative to open folder
 * descriptors, or through "\\?\" long paths on Windows, and never enters a link, so it removes the
 * link itself and leaves its target alone. The destructor runs that deletion over the home's
 * children before the temporary home removes the rest.
 */
#include "InstallSandbox.h"

#include "download/BanksFolder.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <vector>

namespace quenvar::test
{
namespace
{
#if JUCE_WINDOWS
// Paths in the "\\?\" form, which the wide file calls take past MAX_PATH.
std::wstring longPath (const juce::String& path)
{
    // The "\\?\" prefix turns off Windows' path normalisation, so separators must already be
    // backslashes.
    return L"\\\\?\\" + std::wstring (path.replaceCharacter ('/', '\\').toWideCharPointer());
}

void removeTreeAt (const std::wstring& path)
{
    const auto attributes = GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // A reparse point (a link or junction) is deleted as itself and never entered, so nothing it
    // points at is touched; a folder link needs RemoveDirectoryW, a file DeleteFileW.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        // Clears read-only and other attributes that would make the delete calls refuse.
        SetFileAttributesW (path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            RemoveDirectoryW (path.c_str());
        else
            DeleteFileW (path.c_str());
        return;
    }

    WIN32_FIND_DATAW entry {};
    const auto search = FindFirstFileW ((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE)
    {
        // Every name is collected and the search handle closed before anything is deleted, so the
        // listing never runs over a folder that is changing.
        std::vector<std::wstring> names;
        do
        {
            const std::wstring name (entry.cFileName);
            if (name != L"." && name != L"..")
                names.push_back (name);
        } while (FindNextFileW (search, &entry));
        FindClose (search);
        for (const auto& name : names)
            removeTreeAt (path + L"\\" + name);
    }
    RemoveDirectoryW (path.c_str());
}
#else
std::vector<std::string> childNames (int folderFd)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and the caller's descriptor stays open for the unlinkat calls that follow.
    const int listFd = dup (folderFd);
    if (DIR* dir = fdopendir (listFd))
    {
        while (const dirent* child = readdir (dir))
            if (std::string (child->d_name) != "." && std::string (child->d_name) != "..")
                names.push_back (child->d_name);
        closedir (dir);
    }
    else
    {
        close (listFd);
    }
    return names;
}

void removeTreeAt (int parentFd, const std::string& name)
{
    struct stat info = {};
    // AT_SYMLINK_NOFOLLOW reports a link as a link, not a folder, so it goes to unlinkat below and
    // its target survives; a name that is already gone returns quietly.
    if (fstatat (parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;

    if (! S_ISDIR (info.st_mode))
    {
        unlinkat (parentFd, name.c_str(), 0);
        return;
    }

    // O_NOFOLLOW refuses to open the name if it has become a link since the fstatat.
    const int fd = openat (parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0)
    {
        for (const auto& child : childNames (fd))
            removeTreeAt (fd, child);
        close (fd);
    }
    // Removes the now empty folder; if it could not be opened, this call fails and the folder
    // stays.
    unlinkat (parentFd, name.c_str(), AT_REMOVEDIR);
}
#endif

// Gives lines such as "a/b.sfz 3", "a/" and "enlace -> /target", so a new entry, a changed size or
// a retargeted link each changes the snapshot set.
juce::String describe (const juce::File& file, const juce::File& root)
{
    const auto path = file.getRelativePathFrom (root);
    if (file.isSymbolicLink())
        return path + " -> " + file.getNativeLinkedTarget();
    if (file.isDirectory())
        return path + "/";
    return path + " " + juce::String (file.getSize());
}
} // namespace

InstallSandbox::InstallSandbox()
{
    banksFolder = getBanksFolder();
    banksFolder.createDirectory();
    outside().createDirectory();
}

InstallSandbox::~InstallSandbox()
{
    // Some tests leave trees the framework cannot delete; clear them before
    // the temporary home removes the rest.
    for (const auto& child : root().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        removeTree (child);
}

// The default name matches bankName in InstallRun.h.
BankPaths InstallSandbox::paths (const juce::String& folderName) const
{
    return bankPathsFor (banksFolder, folderName);
}

std::set<juce::String> InstallSandbox::snapshot() const
{
    std::set<juce::String> entries;
    // Links are listed with their targets but not followed, so files reached only through a link
    // into "outside" do not appear.
    for (const auto& file : root().findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries.insert (describe (file, root()));
    return entries;
}

void writeFiles (const juce::File& folder, const FileMap& files)
{
    for (const auto& [path, content] : files)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (content.data(), content.size());
    }
}

FileMap readFiles (const juce::File& folder)
{
    FileMap files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // Archive-style separators, so expectations read alike on every system.
        const auto path = file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        files[path.toStdString()] = data.toString().toStdString();
    }
    return files;
}

#if JUCE_WINDOWS
void makeFolderBeyondPathLimit (const juce::File& parent)
{
    parent.createDirectory();
    auto path = longPath (parent.getFullPathName());
    // 25 levels of 201 characters each, a name plus a separator, give over 5,000 characters, past
    // the 260-character MAX_PATH.
    const std::wstring level (200, L'd');
    for (int depth = 0; depth < 25; ++depth)
    {
        path += L"\\" + level;
        // A level left by an earlier run is reused; any other failure leaves the chain shorter.
        if (! CreateDirectoryW (path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
    const auto file = CreateFileW ((path + L"\\bottom.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle (file);
}

void removeTree (const juce::File& folder)
{
    removeTreeAt (longPath (folder.getFullPathName()));
}
#else
void makeFolderBeyondPathLimit (const juce::File& parent)
{
    parent.createDirectory();
    const std::string level (200, 'd');
    // Each level is created and opened relative to the previous one, so no full path is ever
    // passed, and only one descriptor is held at a time; a failed openat ends the loop.
    int fd = open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

    for (int depth = 0; depth < 25 && fd >= 0; ++depth)
    {
        mkdirat (fd, level.c_str(), 0755);
        const int next = openat (fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close (fd);
        fd = next;
    }

    if (fd >= 0)
    {
        const int file = openat (fd, "bottom.txt", O_CREAT | O_WRONLY, 0644);
        if (file >= 0)
            close (file);
        close (fd);
    }
}

void removeTree (const juce::File& folder)
{
    // AT_FDCWD with an absolute path resolves the top name as an ordinary path; only below it does
    // the walk go by descriptors.
    removeTreeAt (AT_FDCWD, folder.getFullPathName().toStdString());
}
#endif
} // namespace quenvar::test
