#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The per-user folder downloaded banks are installed in: "Velmora/Bancos"
// inside the local (non-roaming) application-data folder. It is not created
// here. Returns the empty file when the platform cannot name that folder, so
// that nobody installs into a folder made up from an empty path.
juce::File getBanksFolder();
} // namespace quenvar
