/*
 * Redirects the user's home, the XDG config, data and cache variables and, on Windows, the shell's
 * application-data registry entries into a temporary folder, and puts each back when the object
 * dies. The constructor records every existing value before overwriting it, so the destructor can
 * either restore the old text or unset a variable that was absent before. ScopedEnvironment
 * applies the same save-and-restore to one variable. Both go through setOrUnset, which on Windows
 * writes the wide environment and elsewhere calls setenv or unsetenv.
 */
#include "TemporaryHome.h"

#include <cstdlib>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace quenvar::test
{
namespace
{
// The variables saved and restored as one set: the constructor reads all four and the destructor
// walks the same list.
const char* const homeVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };

#if JUCE_WINDOWS
// The wide environment, which the platform layer reads there; an empty
// value removes the variable.
void setOrUnset (const juce::String& name, bool set, const juce::String& value)
{
    const auto assignment = name + "=" + (set ? value : juce::String());
    _wputenv (assignment.toWideCharPointer());
}

// Lets the constructor call setenv on every platform; the third argument is ignored because the
// value is always overwritten.
void setenv (const char* name, const char* value, int)
{
    setOrUnset (name, true, juce::String::fromUTF8 (value));
}

// Windows names the user's folders in the registry, not the environment:
// while a TemporaryHome lives, the shell's roaming and local application-
// data folders are its .config and .local/share, the way XDG_CONFIG_HOME and
// XDG_DATA_HOME point there on Linux. The old values are put back after.
const wchar_t* const shellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Reads with RRF_NOEXPAND so a value holding an environment reference is kept as stored and can be
// written back unchanged. The size is in bytes and leaves one character free for the terminator.
// Returns false when the value is absent, which later makes restoring delete the entry instead of
// writing one.
bool readShellFolder (const wchar_t* name, juce::String& valueOut)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof (buffer) - sizeof (wchar_t);
    DWORD type = 0;
    if (RegGetValueW (HKEY_CURRENT_USER, shellFoldersKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      &type, buffer, &size) != ERROR_SUCCESS)
        return false;
    valueOut = juce::String (buffer);
    return true;
}

void writeShellFolder (const wchar_t* name, const juce::String& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW (HKEY_CURRENT_USER, shellFoldersKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const auto* text = value.toWideCharPointer();
    // The length counts the terminator, as the registry expects: a four-character path takes (4 +
    // 1) * 2 = 10 bytes.
    const auto bytes = (DWORD) ((wcslen (text) + 1) * sizeof (wchar_t));
    RegSetValueExW (key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*> (text), bytes);
    RegCloseKey (key);
}

void removeShellFolder (const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW (HKEY_CURRENT_USER, shellFoldersKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW (key, name);
    RegCloseKey (key);
}

struct ShellFolder
{
    const wchar_t* name;
    juce::String (*folderOf) (const juce::File& root);
};

const ShellFolder shellFolders[] = {
    { L"AppData", [] (const juce::File& root) { return root.getChildFile (".config").getFullPathName(); } },
    { L"Local AppData", [] (const juce::File& root) { return root.getChildFile (".local/share").getFullPathName(); } },
};

// Reads each old value before overwriting it; only values that existed are recorded.
juce::StringPairArray redirectShellFolders (const juce::File& root)
{
    juce::StringPairArray previous;
    for (const auto& folder : shellFolders)
    {
        juce::String value;
        if (readShellFolder (folder.name, value))
            previous.set (juce::String (folder.name), value);
        writeShellFolder (folder.name, folder.folderOf (root));
    }
    return previous;
}

// A folder absent from the saved pairs had no entry before, so its entry is removed rather than
// left pointing at the deleted folder.
void restoreShellFolders (const juce::StringPairArray& previous)
{
    for (const auto& folder : shellFolders)
    {
        const juce::String name (folder.name);
        if (previous.containsKey (name))
            writeShellFolder (folder.name, previous[name]);
        else
            removeShellFolder (folder.name);
    }
}
#else
void setOrUnset (const juce::String& name, bool set, const juce::String& value)
{
    if (set)
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    else
        unsetenv (name.toRawUTF8());
}
#endif
} // namespace

TemporaryHome::TemporaryHome()
{
    // createTempFile only names an unused path; the directory itself is made on the next line.
    root = juce::File::createTempFile ("velmora-home");
    root.createDirectory();

    // Saved before any setenv below, otherwise the temporary paths would be recorded as the old
    // values.
    for (auto* variable : homeVariables)
        if (const char* value = std::getenv (variable))
            saved.set (variable, juce::String::fromUTF8 (value));

    // The config and data folders exist from the start; the cache folder is only named, not
    // created.
    configFolder().createDirectory();
    dataFolder().createDirectory();
    setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", configFolder().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", dataFolder().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", root.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
#if JUCE_WINDOWS
    savedShellFolders = redirectShellFolders (root);
#endif
}

TemporaryHome::~TemporaryHome()
{
    // A variable absent at construction is unset again instead of being left pointing into the
    // folder about to be deleted.
    for (auto* variable : homeVariables)
        setOrUnset (variable, saved.containsKey (variable), saved[variable]);
#if JUCE_WINDOWS
    restoreShellFolders (savedShellFolders);
#endif
    // Deleted last, after every variable and shell folder points away from it.
    root.deleteRecursively();
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const char* value)
    : name (variable)
{
    const char* old = std::getenv (variable);
    wasSet = old != nullptr;
    if (wasSet)
        previous = juce::String::fromUTF8 (old);
    // A null value unsets; the empty fallback only keeps fromUTF8 away from a null pointer.
    setOrUnset (name, value != nullptr, juce::String::fromUTF8 (value != nullptr ? value : ""));
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Puts back the old value, or unsets the variable when there was none.
    setOrUnset (name, wasSet, previous);
}
} // namespace quenvar::test
