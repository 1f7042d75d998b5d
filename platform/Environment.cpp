#include "Environment.h"

#include <cstdlib>

namespace quenvar::platform
{
juce::String environmentVariable (const char* name)
{
    const char* value = name != nullptr ? std::getenv (name) : nullptr;
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

bool hasEnvironmentVariable (const char* name)
{
    return name != nullptr && std::getenv (name) != nullptr;
}
} // namespace quenvar::platform
