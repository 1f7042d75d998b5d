#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The address the download worker reads the sound catalogue from: the one
// the build was configured with, unless NORVANE_CATALOGO is set to a
// non-empty address, which then replaces it whole.
juce::String catalogueAddress();
} // namespace quenvar
