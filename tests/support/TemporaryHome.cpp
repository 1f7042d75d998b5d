#include "TemporaryHome.h"

#include <cstdlib>

namespace quenvar::test
{
namespace
{
const char* const homeVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };

void setOrUnset (const juce::String& name, bool set, const juce::String& value)
{
    if (set)
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    else
        unsetenv (name.toRawUTF8());
}
} // namespace

TemporaryHome::TemporaryHome()
{
    root = juce::File::createTempFile ("velmora-home");
    root.createDirectory();

    for (auto* variable : homeVariables)
        if (const char* value = std::getenv (variable))
            saved.set (variable, juce::String::fromUTF8 (value));

    configFolder().createDirectory();
    dataFolder().createDirectory();
    setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", configFolder().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", dataFolder().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", root.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    for (auto* variable : homeVariables)
        setOrUnset (variable, saved.containsKey (variable), saved[variable]);
    root.deleteRecursively();
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const char* value)
    : name (variable)
{
    const char* old = std::getenv (variable);
    wasSet = old != nullptr;
    if (wasSet)
        previous = juce::String::fromUTF8 (old);
    setOrUnset (name, value != nullptr, juce::String::fromUTF8 (value != nullptr ? value : ""));
}

ScopedEnvironment::~ScopedEnvironment()
{
    setOrUnset (name, wasSet, previous);
}
} // namespace quenvar::test
