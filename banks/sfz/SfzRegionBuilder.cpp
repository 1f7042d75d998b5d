/*
 * Builds one region's definition from the opcodes in force for it, or nothing when the sample is
 * empty or starts with '*', or when the key or velocity range is empty. Otherwise helpers set
 * keys, velocities, tuning, bend range, level, envelope and sample window in turn, then the extras
 * come from sharedExtras and applySfzSynthesis runs last.
 */
#include "banks/sfz/SfzRegionBuilder.h"

#include "banks/sfz/SfzOpcodes.h"
#include "banks/sfz/SfzSynthesisBuilder.h"

#include <algorithm>

namespace quenvar
{
namespace
{
using sfz::Opcode;

// Clamping before the cast keeps out-of-range values at the edges: 300 becomes 127 rather than
// wrapping to 44, and -5 becomes 0.
uint8_t toMidiRange (int64_t value)
{
    return (uint8_t) std::clamp<int64_t> (value, 0, 127);
}

struct Keys
{
    int64_t lo, hi, centre;
};

Keys readKeys (const sfz::RegionOpcodes& opcodes, int64_t noteOffset)
{
    // An unreadable key falls back to the opcode's default, before the offset.
    auto keyOf = [&] (Opcode opcode)
    {
        const auto* text = opcodes.find (opcode);
        const auto byDefault = sfz::defaultOf<int64_t> (opcode);
        return text != nullptr ? sfz::note (*text, byDefault, noteOffset) : byDefault;
    };
    // A key opcode, when present, sets low, high and centre to one note and overrides any lokey,
    // hikey or pitch_keycenter in force.
    if (opcodes.find (Opcode::key) != nullptr)
    {
        const auto value = keyOf (Opcode::key);
        return { value, value, value };
    }
    return { keyOf (Opcode::lokey), keyOf (Opcode::hikey), keyOf (Opcode::pitchKeycenter) };
}

void setTuning (Region& region, const sfz::RegionOpcodes& opcodes)
{
    region.coarseTune = sfz::integer32 (opcodes, Opcode::transpose);
    region.fineTune = sfz::integer32 (opcodes, Opcode::tune);
    region.keytrack = sfz::toFloat (sfz::number (opcodes, Opcode::pitchKeytrack));
}

// Only a region whose reach differs from the default carries settings of
// its own; the rest share the defaults.
void setBendRange (Region& region, const sfz::RegionOpcodes& opcodes)
{
    auto controllers = region.controllers();
    controllers.bendUpCents = (int16_t) sfz::integer32 (opcodes, Opcode::bendUp);
    controllers.bendDownCents = (int16_t) sfz::integer32 (opcodes, Opcode::bendDown);
    if (controllers.bendUpCents != noRegionControllers.bendUpCents || controllers.bendDownCents != noRegionControllers.bendDownCents)
        region.setControllers (controllers);
}

void setLevel (Region& region, const sfz::RegionOpcodes& opcodes)
{
    region.attenuation = sfz::attenuation (sfz::number (opcodes, Opcode::amplitude), sfz::number (opcodes, Opcode::volume));
    // The file's pan is -100..100.
    region.pan = sfz::toFloat (sfz::number (opcodes, Opcode::pan) * 0.5);
}

struct EnvelopeTime
{
    Opcode opcode;
    float Region::*field;
};

// The four stage times are read alike; release has a floor and sustain is converted, so both are
// set separately.
constexpr EnvelopeTime envelopeTimes[] = {
    { Opcode::ampegDelay, &Region::delay },
    { Opcode::ampegAttack, &Region::attack },
    { Opcode::ampegHold, &Region::hold },
    { Opcode::ampegDecay, &Region::decay },
};

void setEnvelope (Region& region, const sfz::RegionOpcodes& opcodes)
{
    // Adding 0 turns a time written "-0" into 0, so that no stage time is
    // a negative zero.
    for (const auto& time : envelopeTimes)
        region.*time.field = sfz::toFloat (sfz::number (opcodes, time.opcode) + 0.0);

    // The floor means a release written as 0 still lasts minimumRelease.
    region.release = std::max (minimumRelease, sfz::toFloat (sfz::number (opcodes, Opcode::ampegRelease)));
    region.sustainAttenuation = sfz::sustainAttenuation (sfz::number (opcodes, Opcode::ampegSustain));
}

void setSampleWindow (SfzRegionDef& definition, const sfz::RegionOpcodes& opcodes)
{
    definition.offset = sfz::integer64 (opcodes, Opcode::offset);
    definition.end = sfz::integer64 (opcodes, Opcode::end);

    // The newer loop_mode spelling wins; the older one is read only when the newer reads empty.
    auto modeText = sfz::text (opcodes, Opcode::loopMode);
    if (modeText.empty())
        modeText = sfz::text (opcodes, Opcode::loopmodeOld);
    definition.loopMode = sfz::loopMode (modeText);

    // The newer opcode is chosen whenever it is present at all, even with an unreadable value;
    // otherwise the older spelling's value is used.
    auto frameOf = [&] (Opcode opcode, Opcode oldOpcode)
    {
        return sfz::integer64 (opcodes, opcodes.find (opcode) != nullptr ? opcode : oldOpcode);
    };
    definition.loopStart = frameOf (Opcode::loopStart, Opcode::loopstartOld);
    definition.loopEnd = frameOf (Opcode::loopEnd, Opcode::loopendOld);
}
} // namespace

std::optional<SfzRegionDef> buildSfzRegion (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, SfzSamplePaths& samplePaths, SfzSharedExtras& sharedExtras)
{
    const auto sample = sfz::text (opcodes, Opcode::sample);
    if (sample.empty() || sample[0] == '*')
        return std::nullopt;

    SfzRegionDef definition;
    auto& region = definition.region;
    definition.samplePath = samplePaths.pathOf (sfz::text (opcodes, Opcode::defaultPath), sample);

    const auto keys = readKeys (opcodes, noteOffset);
    region.loKey = toMidiRange (keys.lo);
    region.hiKey = toMidiRange (keys.hi);
    region.loVel = toMidiRange (sfz::integer32 (opcodes, Opcode::lovel));
    region.hiVel = toMidiRange (sfz::integer32 (opcodes, Opcode::hivel));
    // The test follows clamping, so lokey=130 and hikey=200 both become 127 and the region plays
    // only key 127; hivel below lovel drops the region.
    if (region.hiKey < region.loKey || region.hiVel < region.loVel)
        return std::nullopt;
    // Clamped like the range, and only once the region is known to be kept.
    region.rootKey = toMidiRange (keys.centre);

    setTuning (region, opcodes);
    setBendRange (region, opcodes);
    setLevel (region, opcodes);
    setEnvelope (region, opcodes);
    setSampleWindow (definition, opcodes);
    // The pointer may be the previous region's when its extras opcodes read the same.
    region.sfzExtras = sharedExtras.extrasFor (opcodes, noteOffset);
    // Applied to the region once its fields and extras are set.
    applySfzSynthesis (region);
    return definition;
}
} // namespace quenvar
