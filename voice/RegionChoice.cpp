/*
 * Chooses the regions a note-on plays and later drops those whose controller ranges the channel
 * does not meet. chooseRegions gathers every region whose key and velocity ranges hold the note
 * into a fixed-size NoteLayers. If none answer and edge reach is asked for, it borrows the nearest
 * mapped edge key instead. It then pairs stereo partners so both channels follow one pitch.
 * keepLayersInControllerRange compacts those layers in place, reading each controller through
 * regionControllerValue.
 */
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

void collectMatches (const RegionList& regions, int key, int velocity, NoteLayers& chosen) noexcept
{
    for (const auto& region : regions)
    {
        // Once 64 layers are held, later regions in list order are not taken, even if they match.
        if (chosen.count == NoteLayers::capacity)
            return;

        if (holdsVelocity (region, velocity) && holdsKey (region, key))
            chosen.layers[(size_t) chosen.count++] = { &region, &region };
    }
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

    // Example: the lowest key held at this velocity is 36. Note 30 is 6 below it and borrows key
    // 36; note 20 is 16 below and gets -1.
    if (note < lowestKey && lowestKey - note <= edgeReach)
        return lowestKey;

    if (note > highestKey && note - highestKey <= edgeReach)
        return highestKey;

    return -1;
}

bool arePartners (const Region& a, const Region& b) noexcept
{
    return a.stereoPair != 0 && a.stereoPair == b.stereoPair && a.stereoChannel != b.stereoChannel;
}

// Pairs each stereo channel with the first unpaired partner after it, so two
// layers of one stereo recording (say at two tunings) pair in region order.
void lockStereoPairs (NoteLayers& chosen) noexcept
{
    std::array<bool, NoteLayers::capacity> paired {};

    for (int i = 0; i < chosen.count; ++i)
    {
        auto& first = chosen.layers[(size_t) i];
        if (paired[(size_t) i] || first.region->stereoPair == 0)
            continue;

        for (int j = i + 1; j < chosen.count; ++j)
        {
            auto& second = chosen.layers[(size_t) j];
            if (paired[(size_t) j] || ! arePartners (*first.region, *second.region))
                continue;

            // Both layers take their pitch from whichever of the two is the right channel.
            const auto* right = first.region->stereoChannel == StereoChannel::right ? first.region : second.region;
            first.pitch = second.pitch = right;
            paired[(size_t) i] = paired[(size_t) j] = true;
            break;
        }
    }
}
} // namespace

int midiVelocity (float velocity) noexcept
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const auto rounded = (int) std::nearbyint (velocity * 127.0f);
    // Out-of-range input is clamped, so 1.2 (152.4) gives 127.
    return std::clamp (rounded, 0, 127);
}

NoteLayers chooseRegions (const RegionList& regions, int note, int velocity, bool reachBeyondEdges) noexcept
{
    NoteLayers chosen;
    collectMatches (regions, note, velocity, chosen);

    // The edge is looked up only when no region held the note directly.
    if (chosen.count == 0 && reachBeyondEdges)
    {
        const int edgeKey = edgeKeyFor (regions, note, velocity);
        if (edgeKey >= 0)
            collectMatches (regions, edgeKey, velocity, chosen);
    }

    // Pairing runs after the fallback, so borrowed layers are paired too.
    lockStereoPairs (chosen);
    return chosen;
}

int regionControllerValue (const Region& region, const ChannelState& channel, int number) noexcept
{
    // Once a message has set the controller on the channel, the channel's value always wins over
    // the region's start value.
    if (! channel.controllerWasSet (number))
    {
        const auto& controllers = region.controllers();
        for (int i = 0; i < controllers.numControllerStarts; ++i)
            if (controllers.controllerStarts[(size_t) i].controller == number)
                return controllers.controllerStarts[(size_t) i].value;
    }
    // Also reached when the region has no start value for this controller.
    return channel.controller (number);
}

void keepLayersInControllerRange (NoteLayers& layers, const ChannelState& channel) noexcept
{
    int kept = 0;
    for (int i = 0; i < layers.count; ++i)
    {
        const auto& region = *layers.layers[(size_t) i].region;
        bool inRange = true;
        const auto& controllers = region.controllers();
        for (int r = 0; r < controllers.numControllerRanges; ++r)
        {
            const auto& range = controllers.controllerRanges[(size_t) r];
            const int value = regionControllerValue (region, channel, range.controller);
            // Every range must hold for the layer to stay; each range reads its own controller.
            inRange = inRange && range.lo <= value && value <= range.hi;
        }
        if (inRange)
            layers.layers[(size_t) kept++] = layers.layers[(size_t) i];
    }
    layers.count = kept;
}
} // namespace quenvar
