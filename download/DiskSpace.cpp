#include "DiskSpace.h"

#include <limits>

namespace quenvar
{
juce::int64 requiredFreeSpace (juce::int64 archiveBytes)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();

    // The size comes from the catalogue: multiplying a huge one would
    // overflow and could come out small enough to pass.
    if (archiveBytes > largest / 22)
        return largest;

    return archiveBytes * 22 / 10;
}

juce::int64 freeSpaceFor (const juce::File& folder)
{
    return juce::jmax ((juce::int64) 0, folder.getBytesFreeOnVolume());
}
} // namespace quenvar
