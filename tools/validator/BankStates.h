#pragma once

#include "TortureOptions.h"

#include <vector>

namespace quenvar::validate
{
// One saved state per bank home (see TortureOptions::bankHomes): an
// instance is made with the user data folder pointing at the home, so that
// it opens the home's bank as its default, and its state, naming that bank,
// is kept. The environment is put back afterwards. Message thread, before
// any instance plays. Empty on systems other than Linux.
std::vector<juce::MemoryBlock> captureBankStates (const juce::File& bankHomes, const InstanceFactory& create, juce::String& log);
} // namespace quenvar::validate
