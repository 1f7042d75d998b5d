#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Points HOME and the XDG folders (on Windows also the shell's roaming and
// local application-data folders) at a fresh temporary folder for as long as
// it lives, then restores them and removes the folder. Tests that touch user
// folders use one so nothing reaches the real home.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File home() const { return root; }
    juce::File configFolder() const { return root.getChildFile (".config"); }
    juce::File dataFolder() const { return root.getChildFile (".local/share"); }

private:
    juce::File root;
    juce::StringPairArray saved;
    juce::StringPairArray savedShellFolders; // Windows: the shell's folders it redirected

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

// Sets (or with nullptr, unsets) an environment variable for a scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value);
    ~ScopedEnvironment();

private:
    juce::String name;
    bool wasSet;
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
} // namespace quenvar::test
