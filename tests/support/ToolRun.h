#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// What a command-line tool printed and how it ended.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
    juce::String errors;
};

// Runs `executable` with `args` in `workFolder` (created if missing), with
// its standard error kept apart from its output. The error text goes through
// a file beside the work folder, so the folder holds only what the tool wrote.
ToolRun runTool (const juce::String& executable, const juce::StringArray& args, const juce::File& workFolder);
} // namespace quenvar::test
