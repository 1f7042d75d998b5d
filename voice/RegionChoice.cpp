#include "RegionChoice.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// How far beyond its mapped keys an SFZ instrument still answers.
constexpr int edgeReach = 12;

bool holdsVelocity (const Region& region, int velocity) noexcept
{
    return region.loVel <= velocity && velocity <= region.hiVel;
}

bool holdsKey (const Region& region, int key) noexcept
{
    return region.loKey <= key && key <= region.hiKey;
}

const Region* firstMatch (const RegionList& regions, int key, int velocity) noexcept
{
    for (const auto& region : regions)
        if (holdsVelocity (region, velocity) && holdsKey (region, key))
            return &region;

    return nullptr;
}

// The edge key a note outside the mapped range borrows, or -1.
int edgeKeyFor (const RegionList& regions, int note, int velocity) noexcept
{
    int lowestKey = 128;
    int highestKey = -1;

    for (const auto& region : regions)
    {
        if (holdsVelocity (region, velocity))
        {
            lowestKey = std::min (lowestKey, (int) region.loKey);
            highestKey = std::max (highestKey, (int) region.hiKey);
        }
    }

    if (note < lowestKey && lowestKey - note <= edgeReach)
        return lowestKey;

    if (note > highestKey && note - highestKey <= edgeReach)
        return highestKey;

    return -1;
}
} // namespace

int midiVelocity (float velocity) noexcept
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const auto rounded = (int) std::nearbyint (velocity * 127.0f);
    return std::clamp (rounded, 0, 127);
}

const Region* chooseRegion (const RegionList& regions, int note, int velocity, bool reachBeyondEdges) noexcept
{
    if (const auto* region = firstMatch (regions, note, velocity))
        return region;

    if (! reachBeyondEdges)
        return nullptr;

    const int edgeKey = edgeKeyFor (regions, note, velocity);
    return edgeKey >= 0 ? firstMatch (regions, edgeKey, velocity) : nullptr;
}
} // namespace quenvar
