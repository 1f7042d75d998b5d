#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The name of the file whose presence makes a folder an installed bank.
inline constexpr const char* installationMarkerName = ".instalado";

// The files and folders one bank occupies inside the banks folder while it is
// downloaded, unpacked and swapped into place. The work folders are hidden and
// named after the bank so that a leftover of an interrupted attempt is found
// and removed by the next attempt at the same bank.
struct BankPaths
{
    juce::File partFile;       // the downloaded archive, "<name>.zip.part"
    juce::File stagingFolder;  // unpacking happens here, ".<name>.nuevo"
    juce::File previousFolder; // the old installation during a swap, ".<name>.viejo"
    juce::File bankFolder;     // the installed bank, "<name>"
};

BankPaths bankPathsFor (const juce::File& banksFolder, const juce::String& folderName);
} // namespace quenvar
