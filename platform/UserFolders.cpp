#include "UserFolders.h"

#include "Environment.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace quenvar::platform
{
#if JUCE_WINDOWS
namespace
{
// The shell's folder for a CSIDL, asked again at every call; an empty File
// when the shell cannot name it.
juce::File shellFolder (int csidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    if (! SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE) || path[0] == 0)
        return {};
    return juce::File (juce::String (path));
}
} // namespace

juce::File roamingAppDataFolder()
{
    return shellFolder (CSIDL_APPDATA);
}

juce::File localAppDataFolder()
{
    return shellFolder (CSIDL_LOCAL_APPDATA);
}

// The fixed name Windows has used for it since Vista; the folder is not
// asked for, so the search looks there even when it does not exist yet.
juce::File machineDataFolder()
{
    return juce::File ("C:/ProgramData");
}

juce::File profileFolder()
{
    return shellFolder (CSIDL_PROFILE);
}
#else
namespace
{
// An XDG variable counts only when it holds an absolute path; anything else
// is to be ignored, as the base-directory rules say.
juce::File xdgFolderOr (const char* variable, const char* fallbackBelowHome)
{
    const auto value = environmentVariable (variable);
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    const auto home = profileFolder();
    if (home == juce::File())
        return {};
    return home.getChildFile (fallbackBelowHome);
}
} // namespace

juce::File roamingAppDataFolder()
{
    return xdgFolderOr ("XDG_CONFIG_HOME", ".config");
}

juce::File localAppDataFolder()
{
    return xdgFolderOr ("XDG_DATA_HOME", ".local/share");
}

juce::File machineDataFolder()
{
    return juce::File ("/usr/share");
}

juce::File profileFolder()
{
    const auto home = environmentVariable ("HOME");
    if (! juce::File::isAbsolutePath (home))
        return {};
    return juce::File (home);
}

#endif

juce::File moduleFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

juce::File workingFolder()
{
    return juce::File::getCurrentWorkingDirectory();
}
} // namespace quenvar::platform
