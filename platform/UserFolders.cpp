#include "UserFolders.h"

#include "Environment.h"

namespace quenvar::platform
{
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

juce::File moduleFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

juce::File workingFolder()
{
    return juce::File::getCurrentWorkingDirectory();
}
} // namespace quenvar::platform
