#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::platform
{
// The value of a process environment variable; empty when it is unset.
juce::String environmentVariable (const char* name);

// The file name of the program this process runs, without its folder. For a
// plug-in that is the host's program, not the plug-in's library.
juce::String processProgramName();
} // namespace quenvar::platform
