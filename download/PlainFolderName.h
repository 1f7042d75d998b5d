#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// True when `name` names a child of any folder it is appended to, never the
// folder itself, a parent or some other place: not empty, not "." or "..",
// not starting with "~" (juce::File reads that as the user's home folder)
// and free of separators. Folder names from the catalogue become paths the
// installation moves and deletes, so this is the one rule for them.
bool isPlainFolderName (const juce::String& name);
} // namespace quenvar
