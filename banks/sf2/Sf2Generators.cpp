#include "banks/sf2/Sf2Generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace quenvar
{
namespace
{
// Default and range of a generator, in the file's units.
struct GeneratorRange
{
    int generator;
    int defaultValue, minimum, maximum;
    bool presetMaySet;
};

constexpr int noTime = -12000; // timecents: about one millisecond, the shortest stage

// The standard's table for the generators this reader sums over the levels.
constexpr GeneratorRange ranges[] = {
    { sf2::modLfoToPitch, 0, -12000, 12000, true },
    { sf2::vibLfoToPitch, 0, -12000, 12000, true },
    { sf2::modEnvToPitch, 0, -12000, 12000, true },
    { sf2::initialFilterFc, 13500, 1500, 13500, true },
    { sf2::initialFilterQ, 0, 0, 960, true },
    { sf2::modLfoToFilterFc, 0, -12000, 12000, true },
    { sf2::modEnvToFilterFc, 0, -12000, 12000, true },
    { sf2::modLfoToVolume, 0, -960, 960, true },
    { sf2::delayModLFO, noTime, -12000, 5000, true },
    { sf2::freqModLFO, 0, -16000, 4500, true },
    { sf2::delayVibLFO, noTime, -12000, 5000, true },
    { sf2::freqVibLFO, 0, -16000, 4500, true },
    { sf2::delayModEnv, noTime, -12000, 5000, true },
    { sf2::attackModEnv, noTime, -12000, 8000, true },
    { sf2::holdModEnv, noTime, -12000, 5000, true },
    { sf2::decayModEnv, noTime, -12000, 8000, true },
    { sf2::sustainModEnv, 0, 0, 1000, true },
    { sf2::releaseModEnv, noTime, -12000, 8000, true },
    { sf2::keynumToModEnvHold, 0, -1200, 1200, true },
    { sf2::keynumToModEnvDecay, 0, -1200, 1200, true },
    { sf2::keynumToVolEnvHold, 0, -1200, 1200, true },
    { sf2::keynumToVolEnvDecay, 0, -1200, 1200, true },
    { sf2::delayVolEnv, noTime, -12000, 5000, true },
    { sf2::attackVolEnv, noTime, -12000, 8000, true },
    { sf2::holdVolEnv, noTime, -12000, 5000, true },
    { sf2::decayVolEnv, noTime, -12000, 8000, true },
    { sf2::sustainVolEnv, 0, 0, 1440, true },
    { sf2::releaseVolEnv, noTime, -12000, 8000, true },
    { sf2::scaleTuning, 100, 0, 1200, true },
    { sf2::keynum, -1, -1, 127, false },
    { sf2::velocity, -1, -1, 127, false },
};

// 2^-28 .. 2^28, exact: every whole octave a 16-bit amount of cents can hold.
constexpr int maximumOctave = 28;
constexpr std::array<double, 2 * maximumOctave + 1> powersOfTwo = []
{
    std::array<double, 2 * maximumOctave + 1> powers {};
    double power = 1.0;
    for (int i = 0; i < maximumOctave; ++i)
        power /= 2.0;
    for (auto& p : powers)
    {
        p = power;
        power *= 2.0;
    }
    return powers;
}();

constexpr int numRanges = (int) (sizeof (ranges) / sizeof (ranges[0]));

// The table's row of each generator number, -1 for those it leaves out. A
// region sums some thirty generators; a scan of the table for each of them
// cost more than all the rest of building the region.
constexpr std::array<int8_t, sf2::numGenerators> rowOfGenerator = []
{
    std::array<int8_t, sf2::numGenerators> rows {};
    for (auto& row : rows)
        row = -1;
    for (int i = 0; i < numRanges; ++i)
        if (rows[(size_t) ranges[i].generator] < 0)
            rows[(size_t) ranges[i].generator] = (int8_t) i;
    return rows;
}();

const GeneratorRange* rangeFor (int generator)
{
    if (generator < 0 || generator >= sf2::numGenerators)
        return nullptr;
    const int row = rowOfGenerator[(size_t) generator];
    return row < 0 ? nullptr : &ranges[row];
}

forcedinline int sumOver (const ZoneLevels& levels, int generator, const GeneratorRange& range)
{
    int sum = levels.zone.amount (generator, levels.instrumentGlobal.amount (generator, range.defaultValue));

    if (range.presetMaySet)
        sum += levels.presetZone.generators.amount (generator, levels.presetGlobal.amount (generator, 0));

    return std::clamp (sum, range.minimum, range.maximum);
}

// The sum of a generator named in the code: its row is found when
// compiling, and the sum comes down to a few loads.
template <int generator>
int summed (const ZoneLevels& levels)
{
    constexpr int row = rowOfGenerator[(size_t) generator];
    static_assert (row >= 0, "only the generators of the table are summed");
    return sumOver (levels, generator, ranges[row]);
}

float seconds (int timecents)
{
    return (float) twoToTheCents (timecents);
}

float hertz (int absoluteCents)
{
    return 8.176f * (float) twoToTheCents (absoluteCents);
}

EnvelopeShape modEnvelopeOf (const ZoneLevels& levels)
{
    EnvelopeShape shape;
    shape.delay = seconds (summed<sf2::delayModEnv> (levels));
    shape.attack = seconds (summed<sf2::attackModEnv> (levels));
    shape.hold = seconds (summed<sf2::holdModEnv> (levels));
    shape.decay = seconds (summed<sf2::decayModEnv> (levels));
    shape.sustainLevel = 1.0f - (float) summed<sf2::sustainModEnv> (levels) / 1000.0f;
    shape.release = seconds (summed<sf2::releaseModEnv> (levels));
    shape.keynumToHold = (float) summed<sf2::keynumToModEnvHold> (levels);
    shape.keynumToDecay = (float) summed<sf2::keynumToModEnvDecay> (levels);
    return shape;
}

template <int delayGenerator, int frequencyGenerator>
LfoShape lfoOf (const ZoneLevels& levels)
{
    return { seconds (summed<delayGenerator> (levels)), hertz (summed<frequencyGenerator> (levels)) };
}

void range (uint16_t (&target)[2], const GeneratorZone& zone)
{
    target[0] = zone.firstModulator;
    target[1] = zone.endModulator;
}
} // namespace

double twoToTheCents (int cents)
{
    // Whole octaves are exact powers of two, as exp2 gives them too; they
    // are the defaults (the shortest stage, 2^-10 s, and 0 cents), so
    // most of a bank's regions need no exp2 at all.
    const int octave = cents / 1200;
    if (cents % 1200 == 0 && std::abs (octave) <= maximumOctave)
        return powersOfTwo[(size_t) (octave + maximumOctave)];
    return std::exp2 (cents / 1200.0);
}

float EnvelopeShape::keyScaled (float stageSeconds, float timecentsPerKey, int key)
{
    return stageSeconds * (float) std::exp2 (timecentsPerKey * (60 - key) / 1200.0);
}

int summedGenerator (const ZoneLevels& levels, int generator)
{
    const auto* range = rangeFor (generator);
    return range == nullptr ? 0 : sumOver (levels, generator, *range);
}

RegionSynthesis readSynthesis (const ZoneLevels& levels)
{
    RegionSynthesis s;
    s.filterCutoffCents = (float) summed<sf2::initialFilterFc> (levels);
    s.filterResonanceCb = (float) summed<sf2::initialFilterQ> (levels);

    s.modEnvelope = modEnvelopeOf (levels);
    s.modEnvToPitch = (float) summed<sf2::modEnvToPitch> (levels);
    s.modEnvToFilterFc = (float) summed<sf2::modEnvToFilterFc> (levels);
    s.keynumToVolEnvHold = (float) summed<sf2::keynumToVolEnvHold> (levels);
    s.keynumToVolEnvDecay = (float) summed<sf2::keynumToVolEnvDecay> (levels);

    s.modLfo = lfoOf<sf2::delayModLFO, sf2::freqModLFO> (levels);
    s.modLfoToPitch = (float) summed<sf2::modLfoToPitch> (levels);
    s.modLfoToFilterFc = (float) summed<sf2::modLfoToFilterFc> (levels);
    s.modLfoToVolume = (float) summed<sf2::modLfoToVolume> (levels);
    s.vibLfo = lfoOf<sf2::delayVibLFO, sf2::freqVibLFO> (levels);
    s.vibLfoToPitch = (float) summed<sf2::vibLfoToPitch> (levels);

    s.fixedKey = (int8_t) summed<sf2::keynum> (levels);
    s.fixedVelocity = (int8_t) summed<sf2::velocity> (levels);

    range (s.modulatorSources.zone, levels.zone);
    range (s.modulatorSources.instrumentGlobal, levels.instrumentGlobal);
    range (s.modulatorSources.presetZone, levels.presetZone.generators);
    range (s.modulatorSources.presetGlobal, levels.presetGlobal);
    return s;
}
} // namespace quenvar
