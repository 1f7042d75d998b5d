#pragma once

#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace quenvar::test
{
// Runs velmora-catalogue in `workFolder` with its standard error kept apart.
ToolRun runCatalogueTool (const juce::StringArray& args, const juce::File& workFolder);

using FileContents = std::map<std::string, std::string>;

// Every regular file below a folder (links followed), as relative path with
// "/" to content.
FileContents filesBelow (const juce::File& folder);

// Every entry of a ZIP archive, as stored name to content.
FileContents archiveEntries (const juce::File& archive);

// A small playable SFZ bank: one instrument in a subfolder, its sample, a
// mapa.json, and a hidden file that does not belong to the bank. Returns the
// files that do belong, relative to the folder.
FileContents writeChoirBank (const juce::File& folder);
} // namespace quenvar::test
