#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::platform
{
// The user's folders the instrument keeps things in. Each call asks again:
// on Linux the environment, so tests can point HOME and XDG_* somewhere
// harmless; on Windows the shell (SHGetSpecialFolderPathW), whose folders
// the tests redirect in the registry of a throwaway Wine prefix.
// An empty File means the folder could not be determined.

// Per-user settings that follow the user (the language file).
juce::File roamingAppDataFolder();

// Per-user data that stays on this machine (the banks folder).
juce::File localAppDataFolder();

// Data installed for every user of the machine.
juce::File machineDataFolder();

// The user's home folder.
juce::File profileFolder();

// The folder holding the running executable.
juce::File moduleFolder();

// The process's working folder.
juce::File workingFolder();
} // namespace quenvar::platform
