#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// Where the instrument looks for a bank when nothing else names one: the bank
// the downloader installed (its folder, found by the caller; empty when there
// is none), else a SoundFont in one of the candidate folders. Returns a
// folder or .sf2 file to load, or the empty file.
juce::File findDefaultBank (const juce::File& installedBankFolder);

// The folders searched after the installed bank, in search order: for each of
// "Velmora" and "Quenvar", that name below the local data folder, the user
// configuration folder and the machine-wide data folder; the program's folder
// and up to five of its ancestors (the root left out); the working folder's
// "Assets"; the working folder.
std::vector<juce::File> defaultBankCandidateFolders();
} // namespace quenvar
