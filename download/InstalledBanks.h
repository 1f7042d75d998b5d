#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The folder of a bank the downloader installed in banksFolder, or the empty
// file when there is none or banksFolder is the empty file. A folder counts
// as installed only when it holds the installation marker as a file. The
// bank "Norvane Orquesta" is preferred; otherwise the first installed
// sub-folder of the banks folder by full path, compared without regard to
// case. When VELMORA_SIN_DESCARGADOS is set and not empty, downloaded banks
// are ignored and the result is always empty.
//
// Cheap enough for a timer: one marker test, at most one folder listing, no
// file contents read.
juce::File findInstalledBankFolder (const juce::File& banksFolder);

// The same in the user's banks folder (BanksFolder.h).
juce::File findInstalledBankFolder();
} // namespace quenvar
