#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// The folders banks are looked for in besides the banks folder. They are
// named here and nowhere else, so that every search (the bank opened at
// start, a moved bank of a saved project) looks in the same places. Each
// call asks the environment again.

// In search order: for each of "Velmora" and "Quenvar", that name below the
// local data folder, the user configuration folder and the machine-wide data
// folder; the program's folder and up to five of its ancestors (the root
// left out); the working folder's "Assets"; the working folder.
std::vector<juce::File> bankSearchFolders();

// One level further down: every folder's "Velmora" folder, in the folders'
// order, then every folder's "Quenvar" folder. Empty files are left out.
std::vector<juce::File> namedFoldersIn (const std::vector<juce::File>& folders);
} // namespace quenvar
