#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::platform
{
// The value of a process environment variable; empty when it is unset.
juce::String environmentVariable (const char* name);

// A command-line program's arguments, without the program's own name. On
// Linux they are taken as UTF-8; on Windows from the wide command line, since
// argv holds the ANSI code page, which cannot spell every file name.
juce::StringArray programArguments (int argc, const char* const* argv);

// The file name of the program this process runs, without its folder. For a
// plug-in that is the host's program, not the plug-in's library.
juce::String processProgramName();
} // namespace quenvar::platform
