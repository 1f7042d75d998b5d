#pragma once

#include "banks/sf2/Sf2Numbers.h"
#include "banks/sf2/Sf2Tables.h"

#include <cstdint>
#include <vector>

namespace quenvar
{
// The generators one zone sets: a value per generator and a bit per
// generator that appeared.
struct GeneratorZone
{
    int16_t amounts[sf2::numGenerators] = {};
    uint64_t present = 0;

    // The zone's records [first, end) in its modulator table; empty when the
    // bag's modulator range is reversed or runs past the table.
    uint16_t firstModulator = 0;
    uint16_t endModulator = 0;

    bool has (int generator) const { return (present >> generator) & 1; }
    int amount (int generator, int fallback) const { return has (generator) ? amounts[generator] : fallback; }
};

// A key or velocity range; a range given high-low is swapped into order.
// A zone without the generator spans every key or velocity.
struct ByteSpan
{
    uint8_t lo = 0;
    uint8_t hi = 127;
};

ByteSpan rangeOf (const GeneratorZone& zone, int generator);

// A preset zone that names an instrument.
struct PresetZone
{
    GeneratorZone generators;
    int instrument = -1;
};

// The zones of one preset: those naming an instrument, in bag order, and the
// preset's global zone (the first zone without an instrument).
struct PresetZones
{
    std::vector<PresetZone> zones;
    GeneratorZone global;
};

PresetZones collectPresetZones (const Sf2Tables& tables, const Sf2Preset& preset);

// The zones of one instrument that name a valid sample, in bag order, and its
// global zone (its first bag, when that names no sample).
struct InstrumentZones
{
    std::vector<GeneratorZone> zones;
    GeneratorZone global;
};

// Empty when `instrument` is not a valid index into `instruments`.
InstrumentZones collectInstrumentZones (const Sf2Tables& tables, const std::vector<BagRange>& instruments, int instrument);
} // namespace quenvar
