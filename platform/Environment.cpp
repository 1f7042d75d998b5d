#include "Environment.h"

#include <cstdlib>

namespace quenvar::platform
{
juce::String environmentVariable (const char* name)
{
    const char* value = name != nullptr ? std::getenv (name) : nullptr;
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// JUCE's "current executable" is the plug-in's own library when it runs as
// a plug-in; the kernel's link names the program itself.
juce::String processProgramName()
{
    return juce::File ("/proc/self/exe").getLinkedTarget().getFileName();
}
} // namespace quenvar::platform
