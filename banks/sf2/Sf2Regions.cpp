#include "banks/sf2/Sf2Regions.h"

#include "banks/sf2/Sf2Generators.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
constexpr int64_t coarseOffsetUnit = 32768;

struct SampleHeader
{
    int64_t start, end, loopStart, loopEnd;
    uint32_t sampleRate;
    uint8_t recordedPitch;
    int8_t pitchCorrection;
    uint16_t sampleLink;
    uint16_t sampleType;
};

// Sample types of a SoundFont sample header (the ROM flag aside).
constexpr uint16_t rightSample = 2;
constexpr uint16_t leftSample = 4;
constexpr uint16_t romFlag = 0x8000;

SampleHeader readSampleHeader (const Sf2Tables& tables, int index)
{
    const uint8_t* p = tables.sampleHeader (index);
    return { readU32 (p + 20), readU32 (p + 24), readU32 (p + 28), readU32 (p + 32), readU32 (p + 36), p[40], (int8_t) p[41], readU16 (p + 42), readU16 (p + 44) };
}

// A left or right sample belongs to a pair only when its link names a sample
// of the other side that links back: many banks leave the link at 0, and a
// wrong partner would lend its pitch to an unrelated sample.
void applyStereoLink (const Sf2Tables& tables, int sampleIndex, const SampleHeader& header, Region& region)
{
    const auto type = (uint16_t) (header.sampleType & ~romFlag);
    if (type != leftSample && type != rightSample)
        return;

    const int link = header.sampleLink;
    if (link == sampleIndex || link + 1 >= tables.sampleHeaders)
        return;

    const auto partner = readSampleHeader (tables, link);
    const auto partnerType = (uint16_t) (partner.sampleType & ~romFlag);
    if (partnerType != (type == leftSample ? rightSample : leftSample) || partner.sampleLink != sampleIndex)
        return;

    region.stereoChannel = type == leftSample ? StereoChannel::left : StereoChannel::right;
    region.stereoPair = (uint32_t) std::min (sampleIndex, link) + 1;
}

// Value of the instrument zone, else of the instrument's global zone: a
// global zone gives every zone of its instrument the generators the zone
// leaves unset (banks set tuning, attenuation and pan there; FluidR3_GM's
// piccolo and organ are tuned by octaves only in their global zones).
int instrumentValue (const ZoneLevels& levels, int generator, int fallback)
{
    return levels.zone.amount (generator, levels.instrumentGlobal.amount (generator, fallback));
}

// An address offset of the instrument level: fine part plus 32768 x coarse part.
int64_t addressOffset (const ZoneLevels& levels, int fine, int coarse)
{
    return instrumentValue (levels, fine, 0) + coarseOffsetUnit * instrumentValue (levels, coarse, 0);
}

// Instrument level value plus the preset's: the preset zone's own, else the
// preset global zone's.
int summedValue (const ZoneLevels& levels, int generator)
{
    const int presetPart = levels.presetZone.generators.amount (generator, levels.presetGlobal.amount (generator, 0));
    return instrumentValue (levels, generator, 0) + presetPart;
}

// A volume envelope stage: the instrument level's time plus the preset
// level's, within the standard's range. An instrument amount of -32768 is
// no stage at all.
float stageSeconds (const ZoneLevels& levels, int generator)
{
    if (instrumentValue (levels, generator, 0) == -32768)
        return 0.0f;
    return timecentsToSeconds (summedGenerator (levels, generator));
}

// A level's range: the zone's own, else its global zone's, else every
// key or velocity.
ByteSpan levelRange (const GeneratorZone& zone, const GeneratorZone& global, int generator)
{
    return rangeOf (zone.has (generator) ? zone : global, generator);
}

// A region answers only what both its instrument level and its preset level
// hold. False when the two share nothing: the region never sounds.
bool intersectRanges (const ZoneLevels& levels, int generator, ByteSpan& range)
{
    const auto instrument = levelRange (levels.zone, levels.instrumentGlobal, generator);
    const auto preset = levelRange (levels.presetZone.generators, levels.presetGlobal, generator);

    range.lo = std::max (instrument.lo, preset.lo);
    range.hi = std::min (instrument.hi, preset.hi);
    return range.lo <= range.hi;
}

bool placeRanges (const ZoneLevels& levels, Region& region)
{
    ByteSpan keys, velocities;
    if (! intersectRanges (levels, sf2::keyRange, keys) || ! intersectRanges (levels, sf2::velRange, velocities))
        return false;

    region.loKey = keys.lo;
    region.hiKey = keys.hi;
    region.loVel = velocities.lo;
    region.hiVel = velocities.hi;
    return true;
}

bool placeWindow (const Sf2Tables& tables, const SampleHeader& header, const ZoneLevels& levels, Region& region)
{
    const int64_t start = header.start + addressOffset (levels, sf2::startAddrsOffset, sf2::startAddrsCoarseOffset);
    const int64_t end = header.end + addressOffset (levels, sf2::endAddrsOffset, sf2::endAddrsCoarseOffset);

    if (start < 0 || start >= end || end > tables.numSampleFrames)
        return false;

    region.samples = tables.sampleFrames() + start;
    region.length = (int32_t) (end - start);

    // Loop points relative to the window, cut to it.
    const int64_t loopStart = std::max<int64_t> (0, header.loopStart + addressOffset (levels, sf2::startloopAddrsOffset, sf2::startloopAddrsCoarseOffset) - start);
    const int64_t loopEnd = std::min<int64_t> (end - start, header.loopEnd + addressOffset (levels, sf2::endloopAddrsOffset, sf2::endloopAddrsCoarseOffset) - start);

    region.loopStart = loopStart < loopEnd ? (int32_t) loopStart : 0;
    region.loopEnd = loopStart < loopEnd ? (int32_t) loopEnd : 0;
    return true;
}

void applyPitch (const SampleHeader& header, const ZoneLevels& levels, Region& region)
{
    region.sampleRate = header.sampleRate < 100 ? 44100.0 : (double) header.sampleRate;

    const int overridingRoot = instrumentValue (levels, sf2::overridingRootKey, -1);
    const int root = overridingRoot >= 0 ? overridingRoot : header.recordedPitch;
    region.rootKey = (uint8_t) juce::jlimit (0, 127, root);

    region.pitchCorrection = header.pitchCorrection;
    region.coarseTune = summedValue (levels, sf2::coarseTune);
    region.fineTune = summedValue (levels, sf2::fineTune);
    region.keytrack = (float) summedGenerator (levels, sf2::scaleTuning);
}

void applyLevelsAndEnvelope (const ZoneLevels& levels, Region& region)
{
    region.attenuation = (float) summedValue (levels, sf2::initialAttenuation);
    region.pan = (float) summedValue (levels, sf2::pan) / 10.0f; // 0.1 % units to -50..+50
    region.loopMode = (uint8_t) (instrumentValue (levels, sf2::sampleModes, 0) & 0xff);
    region.exclusiveClass = instrumentValue (levels, sf2::exclusiveClass, 0);

    region.delay = stageSeconds (levels, sf2::delayVolEnv);
    region.attack = stageSeconds (levels, sf2::attackVolEnv);
    region.hold = stageSeconds (levels, sf2::holdVolEnv);
    region.decay = stageSeconds (levels, sf2::decayVolEnv);
    region.release = std::max (minimumRelease, stageSeconds (levels, sf2::releaseVolEnv));
    region.sustainAttenuation = (float) summedGenerator (levels, sf2::sustainVolEnv);
}
} // namespace

float timecentsToSeconds (int timecents)
{
    if (timecents == -32768)
        return 0.0f;
    return (float) twoToTheCents (timecents);
}

bool buildRegion (const Sf2Tables& tables, const ZoneLevels& levels, Region& region)
{
    const int sampleIndex = levels.zone.amounts[sf2::sampleID];
    const auto header = readSampleHeader (tables, sampleIndex);

    region = {};

    if (! placeRanges (levels, region) || ! placeWindow (tables, header, levels, region))
        return false;

    applyStereoLink (tables, sampleIndex, header, region);
    applyPitch (header, levels, region);
    applyLevelsAndEnvelope (levels, region);
    region.synthesis = readSynthesis (levels);
    return true;
}

RegionList buildPresetRegions (const Sf2Tables& tables, const std::vector<BagRange>& instruments, const Sf2Preset& preset)
{
    const auto presetZones = collectPresetZones (tables, preset);

    // Every zone is collected first, so that the list is made once at the
    // size it can reach instead of growing, and copying, region by region.
    std::vector<InstrumentZones> instrumentZones;
    instrumentZones.reserve (presetZones.zones.size());
    size_t mostRegions = 0;
    for (const auto& presetZone : presetZones.zones)
    {
        instrumentZones.push_back (collectInstrumentZones (tables, instruments, presetZone.instrument));
        mostRegions += instrumentZones.back().zones.size();
    }

    RegionList regions;
    regions.reserve (mostRegions);
    for (size_t i = 0; i < presetZones.zones.size(); ++i)
    {
        for (const auto& zone : instrumentZones[i].zones)
        {
            Region region;
            if (buildRegion (tables, { zone, instrumentZones[i].global, presetZones.zones[i], presetZones.global }, region))
                regions.push_back (region);
        }
    }

    return regions;
}
} // namespace quenvar
