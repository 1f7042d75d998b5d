#include "banks/sf2/Sf2Modulators.h"

#include "banks/sf2/Sf2Chunks.h"
#include "banks/sf2/Sf2Numbers.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace quenvar
{
namespace
{
constexpr uint16_t linkedDestination = 0x8000;
constexpr uint16_t linkSource = 127;
constexpr uint16_t controllerFlag = 0x80;

// As many modulators as one voice evaluates; a damaged file cannot make a
// region's list grow without bound.
constexpr size_t maximumModulators = 64;

bool isForbiddenController (int cc)
{
    // Bank select, data entry, the LSBs of 0..31, (N)RPN and channel mode
    // messages carry no continuous value.
    return cc == 0 || cc == 6 || (cc >= 32 && cc <= 63) || (cc >= 98 && cc <= 101) || cc >= 120;
}

bool isPlayableSource (uint16_t source)
{
    const int index = source & 0x7f;

    if ((source & controllerFlag) != 0)
        return ! isForbiddenController (index);

    // General controllers the standard defines; 127 would link to another modulator.
    return index == 0 || index == 2 || index == 3 || index == 10 || index == 13 || index == 14 || index == 16;
}

using List = std::vector<Modulator>;

// Falling velocity, its amount switched on from velocity 64, to the cutoff:
// the older form of the velocity to cutoff default, whose switch makes the
// cutoff jump between velocity 63 and 64. Banks wrote it only to turn that
// default off, and FluidSynth, which they are voiced against, gives it no
// effect whatever its amount; here it plays nothing either.
bool isSwitchedVelocityToCutoff (const Modulator& modulator)
{
    return modulator.sameAs ({ 0x0102, sf2::initialFilterFc, 0, 0x0c02, 0 });
}

Modulator* findSame (List& list, const Modulator& modulator)
{
    for (auto& other : list)
        if (other.sameAs (modulator))
            return &other;
    return nullptr;
}

// The zone's own modulators over its global zone's (the same one replaced),
// each list in file order; within one zone a later duplicate replaces an
// earlier one.
template <typename RecordAt>
List zoneModulators (const uint16_t (&global)[2], const uint16_t (&zone)[2], RecordAt recordAt)
{
    List list;
    auto take = [&] (const uint16_t (&range)[2])
    {
        for (int m = range[0]; m < range[1]; ++m)
        {
            const auto modulator = readModulatorRecord (recordAt (m));
            if (! isPlayable (modulator) || isSwitchedVelocityToCutoff (modulator) || list.size() >= maximumModulators)
                continue;
            auto* same = findSame (list, modulator);
            if (same != nullptr)
                *same = modulator;
            else
                list.push_back (modulator);
        }
    };
    take (global);
    take (zone);
    return list;
}
} // namespace

const std::vector<Modulator>& defaultModulators()
{
    static const std::vector<Modulator> defaults = {
        { 0x000d, sf2::vibLfoToPitch, 50, 0, 0 }, // channel pressure to vibrato depth
        { 0x0081, sf2::vibLfoToPitch, 50, 0, 0 }, // modulation wheel to vibrato depth
        { 0x0587, sf2::initialAttenuation, 960, 0, 0 }, // channel volume, concave, falling
        // Pan controller, bipolar: 500 tenths of a percent take the centre
        // (50 %) to a full side, the reach of the voice's own pan controller
        // and FluidSynth's amount. A bank's 1000 turns twice as far.
        { 0x028a, sf2::pan, 500, 0, 0 },
        { 0x058b, sf2::initialAttenuation, 960, 0, 0 }, // expression, concave, falling
        { 0x00db, sf2::reverbEffectsSend, 200, 0, 0 }, // reverb send controller
        { 0x00dd, sf2::chorusEffectsSend, 200, 0, 0 }, // chorus send controller
        // Pitch wheel, scaled by its sensitivity, to fine tune: the
        // modulator banks write to change or remove the wheel's bend.
        { 0x020e, sf2::fineTune, 12700, 0x0010, 0 },
    };
    return defaults;
}

Modulator readModulatorRecord (const uint8_t* record)
{
    return { readU16 (record), readU16 (record + 2), readS16 (record + 4), readU16 (record + 6), readU16 (record + 8) };
}

bool isPlayable (const Modulator& modulator)
{
    if ((modulator.destination & linkedDestination) != 0 || modulator.destination >= sf2::numGenerators)
        return false;
    if ((modulator.source & 0x7f) == linkSource && (modulator.source & controllerFlag) == 0)
        return false;
    return isPlayableSource (modulator.source) && isPlayableSource (modulator.amountSource)
           && (modulator.transform == 0 || modulator.transform == 2);
}

std::vector<Modulator> combineModulators (const Sf2Tables& tables, const ModulatorSourceRanges& sources)
{
    List combined = defaultModulators();

    const auto instrumentLevel = zoneModulators (sources.instrumentGlobal, sources.zone, [&] (int m)
                                                 { return tables.instrumentModulator (m); });
    for (const auto& modulator : instrumentLevel)
    {
        auto* same = findSame (combined, modulator);
        if (same != nullptr)
            *same = modulator;
        else if (combined.size() < maximumModulators)
            combined.push_back (modulator);
    }

    const auto presetLevel = zoneModulators (sources.presetGlobal, sources.presetZone, [&] (int m)
                                             { return tables.presetModulator (m); });
    for (const auto& modulator : presetLevel)
    {
        auto* same = findSame (combined, modulator);
        if (same != nullptr)
            same->amount = (int16_t) std::clamp (same->amount + modulator.amount, -32768, 32767);
        else if (combined.size() < maximumModulators)
            combined.push_back (modulator);
    }

    return combined;
}

namespace
{
// The four record ranges a region's list is combined from, an empty range
// written as 0..0: regions whose ranges hold the same records get the same
// list. Most zones of a bank have no modulators of their own, so a bank's
// thousands of regions come down to a few distinct keys.
using SourceKey = std::array<uint16_t, 8>;

void addRange (SourceKey& key, size_t at, const uint16_t (&range)[2])
{
    const bool empty = range[0] >= range[1];
    key[at] = empty ? 0 : range[0];
    key[at + 1] = empty ? 0 : range[1];
}

SourceKey keyOf (const ModulatorSourceRanges& sources)
{
    SourceKey key {};
    addRange (key, 0, sources.zone);
    addRange (key, 2, sources.instrumentGlobal);
    addRange (key, 4, sources.presetZone);
    addRange (key, 6, sources.presetGlobal);
    return key;
}

struct SourceKeyHash
{
    size_t operator() (const SourceKey& key) const noexcept
    {
        uint64_t hash = 0;
        for (const auto part : key)
            hash = (hash ^ part) * 0x100000001b3ull;
        return (size_t) hash;
    }
};

struct Place
{
    size_t offset;
    uint16_t count;
};
} // namespace

void storeModulators (const Sf2Tables& tables, std::vector<RegionList>& presetRegions, std::vector<Modulator>& memory)
{
    std::unordered_map<SourceKey, Place, SourceKeyHash> placeOfSources;
    std::map<List, size_t> stored;
    std::vector<Place> places;

    size_t numRegions = 0;
    for (const auto& regions : presetRegions)
        numRegions += regions.size();
    places.reserve (numRegions);

    // First every list finds its place; pointers are taken only once the
    // memory no longer grows. A list is combined once per distinct set of
    // ranges, and different ranges that combine to the same list share it.
    for (const auto& regions : presetRegions)
        for (const auto& region : regions)
        {
            const auto key = keyOf (region.synthesis.modulatorSources);
            auto known = placeOfSources.find (key);
            if (known == placeOfSources.end())
            {
                const auto list = combineModulators (tables, region.synthesis.modulatorSources);
                auto found = stored.find (list);
                if (found == stored.end())
                {
                    found = stored.emplace (list, memory.size()).first;
                    memory.insert (memory.end(), list.begin(), list.end());
                }
                known = placeOfSources.emplace (key, Place { found->second, (uint16_t) std::min<size_t> (list.size(), 0xffff) }).first;
            }
            places.push_back (known->second);
        }

    size_t next = 0;
    for (auto& regions : presetRegions)
        for (auto& region : regions)
        {
            const auto place = places[next++];
            region.synthesis.modulators = { memory.data() + place.offset, place.count };
        }
}
} // namespace quenvar
