#pragma once

#include "Sf2Tables.h"

#include <cstdint>
#include <vector>

namespace quenvar
{
// SoundFont 2.01 generator numbers the reader uses.
namespace sf2
{
enum Generator : int
{
    startAddrsOffset = 0,
    endAddrsOffset = 1,
    startloopAddrsOffset = 2,
    endloopAddrsOffset = 3,
    startAddrsCoarseOffset = 4,
    endAddrsCoarseOffset = 12,
    pan = 17,
    delayVolEnv = 33,
    attackVolEnv = 34,
    holdVolEnv = 35,
    decayVolEnv = 36,
    sustainVolEnv = 37,
    releaseVolEnv = 38,
    instrument = 41,
    keyRange = 43,
    velRange = 44,
    startloopAddrsCoarseOffset = 45,
    initialAttenuation = 48,
    endloopAddrsCoarseOffset = 50,
    coarseTune = 51,
    fineTune = 52,
    sampleID = 53,
    sampleModes = 54,
    scaleTuning = 56,
    exclusiveClass = 57,
    overridingRootKey = 58,
    numGenerators = 60, // numbers from here on are not read
};
} // namespace sf2

// The generators one zone sets: a value per generator and a bit per
// generator that appeared.
struct GeneratorZone
{
    int16_t amounts[sf2::numGenerators] = {};
    uint64_t present = 0;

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
