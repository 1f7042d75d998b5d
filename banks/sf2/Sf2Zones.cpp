/*
 * Turns a SoundFont's bag and generator tables into the zones of one preset or one instrument.
 * collectPresetZones and collectInstrumentZones walk a bag range. Each bag's generators run up to
 * where the next bag's begin, so the last bag in the table is never read. readPresetZone and
 * readInstrumentZone fill one GeneratorZone through readZone, then record the modulator indices
 * with takeModulatorRange. A bag whose generator range is bad is skipped, and each collector sets
 * aside at most one global zone. rangeOf unpacks a key or velocity range generator.
 */
#include "banks/sf2/Sf2Zones.h"

#include <algorithm>

namespace quenvar
{
namespace
{
// One zone's generators from a generator table. False when the bag's range
// [g0, g1) is reversed or runs past the table.
template <typename GeneratorAt>
bool readZone (int g0, int g1, int numGenerators, GeneratorAt generatorAt, GeneratorZone& zone)
{
    if (g0 > g1 || g1 > numGenerators)
        return false;

    // The collectors reuse one zone object for every bag, so it is cleared here. Without this,
    // generators and modulator indices from the previous bag would carry over.
    zone = {};

    for (int g = g0; g < g1; ++g)
    {
        const uint8_t* record = generatorAt (g);
        // Each record is a 16-bit generator number followed by a signed 16-bit amount at +2.
        // Numbers outside the generator table are dropped.
        const int number = readU16 (record);

        // A repeated generator overwrites the earlier one.
        if (number < sf2::numGenerators)
        {
            zone.amounts[number] = readS16 (record + 2);
            zone.present |= uint64_t (1) << number;
        }
    }

    return true;
}

// A bad modulator range costs the zone its modulators, not its sound.
void takeModulatorRange (int m0, int m1, int numModulators, GeneratorZone& zone)
{
    // When the range is rejected, both indices keep the zero set by readZone's reset, which gives
    // an empty modulator range.
    if (m0 <= m1 && m1 <= numModulators)
    {
        zone.firstModulator = (uint16_t) m0;
        zone.endModulator = (uint16_t) m1;
    }
}

bool readPresetZone (const Sf2Tables& tables, int bag, GeneratorZone& zone)
{
    if (! readZone (
            tables.presetBagGenerator (bag),
            tables.presetBagGenerator (bag + 1),
            tables.presetGenerators,
            [&] (int g)
            { return tables.presetGenerator (g); },
            zone))
        return false;

    takeModulatorRange (tables.presetBagModulator (bag), tables.presetBagModulator (bag + 1), tables.presetModulators, zone);
    return true;
}

bool readInstrumentZone (const Sf2Tables& tables, int bag, GeneratorZone& zone)
{
    if (! readZone (
            tables.instrumentBagGenerator (bag),
            tables.instrumentBagGenerator (bag + 1),
            tables.instrumentGenerators,
            [&] (int g)
            { return tables.instrumentGenerator (g); },
            zone))
        return false;

    takeModulatorRange (tables.instrumentBagModulator (bag), tables.instrumentBagModulator (bag + 1), tables.instrumentModulators, zone);
    return true;
}

bool namesValidSample (const Sf2Tables& tables, const GeneratorZone& zone)
{
    if (! zone.has (sf2::sampleID))
        return false;

    // The last sample header only terminates the list.
    const int sample = zone.amounts[sf2::sampleID];
    // Example: with 5 headers, sample numbers 0 to 3 pass and 4 fails.
    return sample >= 0 && sample + 1 < tables.sampleHeaders;
}
} // namespace

ByteSpan rangeOf (const GeneratorZone& zone, int generator)
{
    if (! zone.has (generator))
        return {};

    // The amount is read as unsigned so the high byte shifts down without sign bits. Example:
    // 0x7F3C gives lo 60 and hi 127; 0x3C7F gives 127 and 60, which are swapped to {60, 127}.
    const auto bits = (uint16_t) zone.amounts[generator];
    const auto lo = (uint8_t) (bits & 0xff);
    const auto hi = (uint8_t) (bits >> 8);
    return lo <= hi ? ByteSpan { lo, hi } : ByteSpan { hi, lo };
}

PresetZones collectPresetZones (const Sf2Tables& tables, const Sf2Preset& preset)
{
    PresetZones result;
    bool haveGlobal = false;
    GeneratorZone zone;

    // b + 1 must be a bag too, because readPresetZone reads the next bag's start as this bag's
    // end.
    for (int b = preset.firstBag; b < preset.endBag && b + 1 < tables.presetBags; ++b)
    {
        if (! readPresetZone (tables, b, zone))
            continue;

        if (zone.has (sf2::instrument))
        {
            // The instrument number is not checked here; collectInstrumentZones rejects bad
            // indices.
            result.zones.push_back ({ zone, zone.amounts[sf2::instrument] });
        }
        else if (! haveGlobal)
        {
            // Taken wherever it stands among the bags; later ones are ignored.
            result.global = zone;
            haveGlobal = true;
        }
    }

    return result;
}

InstrumentZones collectInstrumentZones (const Sf2Tables& tables, const std::vector<BagRange>& instruments, int instrument)
{
    InstrumentZones result;

    if (instrument < 0 || (size_t) instrument >= instruments.size())
        return result;

    const auto range = instruments[(size_t) instrument];
    bool haveGlobal = false;
    GeneratorZone zone;
    // Clamped so that a reversed range reserves nothing and a huge one reserves no more than the
    // table's bag count.
    result.zones.reserve ((size_t) std::clamp (range.end - range.first, 0, tables.instrumentBags));

    for (int h = range.first; h < range.end && h + 1 < tables.instrumentBags; ++h)
    {
        if (! readInstrumentZone (tables, h, zone))
            continue;

        if (namesValidSample (tables, zone))
        {
            result.zones.push_back (zone);
        }
        else if (h == range.first && ! haveGlobal)
        {
            result.global = zone;
            haveGlobal = true;
        }
    }

    return result;
}
} // namespace quenvar
