#pragma once

#include "banks/model/BankError.h"
#include "banks/model/SF2File.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace quenvar
{
// Reads a file or folder into a new bank, without touching anything that
// plays. A folder is an SFZ bank when it holds at least one .sfz file at any
// depth; a file is an SFZ instrument when its extension is .sfz and a
// SoundFont otherwise, whatever its extension. SFZ sample files are not
// opened here: their instruments are built later, one at a time.
//
// On failure returns null with the reason in `error`; a success leaves none
// there.
std::shared_ptr<SF2File> readBank (const juce::File& fileOrFolder, BankError& error);

// The folder a bank's mapa.json lives in: an SFZ folder itself, or the folder
// holding a .sf2 or single .sfz file.
juce::File bankFolderOf (const juce::File& fileOrFolder);

// Every .sfz file below the folder, at any depth, sorted by path relative to
// the folder without regard to case. The extension is matched without regard
// to case too, like the extension test for a single file.
std::vector<juce::File> listSfzFiles (const juce::File& folder);

// An SFZ instrument's name: its path relative to the bank folder, with
// forward slashes, cut before the last dot (B/Strings/Violins 1.sfz gives
// "Strings/Violins 1").
juce::String sfzInstrumentName (const juce::File& sfzFile, const juce::File& bankFolder);
} // namespace quenvar
