#include "voice/sfz/SfzConditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quenvar;

namespace
{
// Regions that differ only in their random range, lorand..hirand each.
RegionList randomRanges (const std::vector<std::pair<float, float>>& ranges)
{
    RegionList regions;
    for (const auto& [lo, hi] : ranges)
    {
        SfzRegionExtras x;
        x.loRand = lo;
        x.hiRand = hi;
        Region region;
        region.setSfz (x);
        regions.push_back (std::move (region));
    }
    return regions;
}

// The indices of the regions a note-on with this random value plays.
std::vector<int> regionsSounding (const RegionList& regions, float random)
{
    NoteLayers layers;
    for (const auto& region : regions)
        layers.layers[(size_t) layers.count++] = { &region, &region };

    SfzPlayState state;
    state.follow (regions);
    SfzNoteMoment moment;
    moment.random = random;
    keepSfzLayersThatSound (layers, regions, moment, state);

    std::vector<int> sounding;
    for (int i = 0; i < layers.count; ++i)
        sounding.push_back ((int) (layers.layers[(size_t) i].region - regions.data()));
    return sounding;
}
} // namespace

// Adjacent random ranges share their boundary without overlap: hirand is
// left out of a range and lorand taken in, so every value, the boundary
// itself included, sounds exactly one region of a set that covers 0..1.
TEST (SfzRandomRange, AValueOnASharedBoundarySoundsExactlyOneRegion)
{
    struct Case
    {
        float random;
        int region;
    };
    const auto halves = randomRanges ({ { 0.0f, 0.5f }, { 0.5f, 1.0f } });
    const Case halvesCases[] = {
        { 0.0f, 0 },
        { std::nextafter (0.5f, 0.0f), 0 },
        { 0.5f, 1 },
        { std::nextafter (0.5f, 1.0f), 1 },
        { std::nextafter (1.0f, 0.0f), 1 },
    };
    for (const auto& c : halvesCases)
        EXPECT_EQ (regionsSounding (halves, c.random), std::vector<int> { c.region }) << "halves, random " << c.random;

    // Boundaries that floats do not hold exactly behave the same: the two
    // regions hold the same float for their shared edge.
    const auto thirds = randomRanges ({ { 0.0f, 0.3f }, { 0.3f, 0.7f }, { 0.7f, 1.0f } });
    const Case thirdsCases[] = {
        { 0.3f, 1 },
        { std::nextafter (0.3f, 0.0f), 0 },
        { 0.7f, 2 },
        { std::nextafter (0.7f, 0.0f), 1 },
    };
    for (const auto& c : thirdsCases)
        EXPECT_EQ (regionsSounding (thirds, c.random), std::vector<int> { c.region }) << "thirds, random " << c.random;
}
