/*
 * Sums SoundFont generator values over a zone's four levels and converts the sums into the
 * synthesis settings a region carries. Each value comes from the instrument zone, else the
 * instrument global zone, else the table default. A preset zone or preset global value is then
 * added as an offset, and the sum is clamped to the table range. readSynthesis turns timecents
 * into seconds and absolute cents into hertz, and records each level's modulator span.
 */
#include "Sf2Generators.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// Default and range of a generator, in the file's units.
struct GeneratorRange
{
    int generator;
    int defaultValue, minimum, maximum;
    // False for generators a preset level may not offset; only the instrument levels count for
    // them.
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

// Linear search over the table; a generator absent from it yields null, which summedGenerator
// turns into 0.
const GeneratorRange* rangeFor (int generator)
{
    for (const auto& range : ranges)
        if (range.generator == generator)
            return &range;
    return nullptr;
}

// Timecents to seconds: 0 gives 1 s, 1200 gives 2 s and -12000 gives about 0.00098 s.
float seconds (int timecents)
{
    return (float) std::exp2 (timecents / 1200.0);
}

// Absolute cents to hertz, with 8.176 Hz at 0 cents: 6900 gives 8.176 × 2^5.75, about 440 Hz.
float hertz (int absoluteCents)
{
    return 8.176f * (float) std::exp2 (absoluteCents / 1200.0);
}

EnvelopeShape modEnvelopeOf (const ZoneLevels& levels)
{
    EnvelopeShape shape;
    shape.delay = seconds (summedGenerator (levels, sf2::delayModEnv));
    shape.attack = seconds (summedGenerator (levels, sf2::attackModEnv));
    shape.hold = seconds (summedGenerator (levels, sf2::holdModEnv));
    shape.decay = seconds (summedGenerator (levels, sf2::decayModEnv));
    // The sustain generator is a drop in tenths of a percent, so 250 gives a level of 0.75 and the
    // clamped maximum 1000 gives 0.
    shape.sustainLevel = 1.0f - (float) summedGenerator (levels, sf2::sustainModEnv) / 1000.0f;
    shape.release = seconds (summedGenerator (levels, sf2::releaseModEnv));
    shape.keynumToHold = (float) summedGenerator (levels, sf2::keynumToModEnvHold);
    shape.keynumToDecay = (float) summedGenerator (levels, sf2::keynumToModEnvDecay);
    return shape;
}

LfoShape lfoOf (const ZoneLevels& levels, int delayGenerator, int frequencyGenerator)
{
    return { seconds (summedGenerator (levels, delayGenerator)), hertz (summedGenerator (levels, frequencyGenerator)) };
}

// Records the zone's span of modulator indices, first and end, into a two-entry slot.
void range (uint16_t (&target)[2], const GeneratorZone& zone)
{
    target[0] = zone.firstModulator;
    target[1] = zone.endModulator;
}
} // namespace

float EnvelopeShape::keyScaled (float stageSeconds, float timecentsPerKey, int key)
{
    // Scales a stage by 2^(timecentsPerKey × (60 − key) / 1200), so key 60 leaves it unchanged;
    // with 100 per key, key 72 halves it and key 48 doubles it.
    return stageSeconds * (float) std::exp2 (timecentsPerKey * (60 - key) / 1200.0);
}

int summedGenerator (const ZoneLevels& levels, int generator)
{
    const auto* range = rangeFor (generator);
    if (range == nullptr)
        return 0;

    // The instrument zone's own value overrides the instrument global one, which in turn overrides
    // the default.
    int sum = levels.zone.amount (generator, levels.instrumentGlobal.amount (generator, range->defaultValue));

    if (range->presetMaySet)
        sum += levels.presetZone.generators.amount (generator, levels.presetGlobal.amount (generator, 0));

    // Clamping follows the sum, so a preset offset cannot push a value past the table range.
    return std::clamp (sum, range->minimum, range->maximum);
}

RegionSynthesis readSynthesis (const ZoneLevels& levels)
{
    RegionSynthesis s;
    s.filterCutoffCents = (float) summedGenerator (levels, sf2::initialFilterFc);
    s.filterResonanceCb = (float) summedGenerator (levels, sf2::initialFilterQ);

    s.modEnvelope = modEnvelopeOf (levels);
    s.modEnvToPitch = (float) summedGenerator (levels, sf2::modEnvToPitch);
    s.modEnvToFilterFc = (float) summedGenerator (levels, sf2::modEnvToFilterFc);
    s.keynumToVolEnvHold = (float) summedGenerator (levels, sf2::keynumToVolEnvHold);
    s.keynumToVolEnvDecay = (float) summedGenerator (levels, sf2::keynumToVolEnvDecay);

    s.modLfo = lfoOf (levels, sf2::delayModLFO, sf2::freqModLFO);
    s.modLfoToPitch = (float) summedGenerator (levels, sf2::modLfoToPitch);
    s.modLfoToFilterFc = (float) summedGenerator (levels, sf2::modLfoToFilterFc);
    s.modLfoToVolume = (float) summedGenerator (levels, sf2::modLfoToVolume);
    s.vibLfo = lfoOf (levels, sf2::delayVibLFO, sf2::freqVibLFO);
    s.vibLfoToPitch = (float) summedGenerator (levels, sf2::vibLfoToPitch);

    // keynum and velocity default to -1, meaning not fixed, and with a range of -1..127 they fit
    // in int8_t.
    s.fixedKey = (int8_t) summedGenerator (levels, sf2::keynum);
    s.fixedVelocity = (int8_t) summedGenerator (levels, sf2::velocity);

    range (s.modulatorSources.zone, levels.zone);
    range (s.modulatorSources.instrumentGlobal, levels.instrumentGlobal);
    range (s.modulatorSources.presetZone, levels.presetZone.generators);
    range (s.modulatorSources.presetGlobal, levels.presetGlobal);
    return s;
}
} // namespace quenvar
