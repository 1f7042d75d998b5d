#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// Free space a bank download needs: the archive and its unpacked content
// side by side, taken as 2.2 times the archive size (22 / 10, truncated).
// A size too large to multiply needs more space than any volume has.
juce::int64 requiredFreeSpace (juce::int64 archiveBytes);

// Bytes the current user may still write on the volume holding `folder`;
// 0 when the volume cannot be asked.
juce::int64 freeSpaceFor (const juce::File& folder);
} // namespace quenvar
