/*
 * Turns the merged opcodes of one region into an SfzRegionDef. A region without a usable sample,
 * or with an inverted key or velocity range, is rejected. Otherwise it fills key and velocity
 * bounds, tuning, bend range, level, amplitude envelope and sample window, then attaches the
 * shared extras. applySfzSynthesis then derives the synthesis settings from those extras. Each
 * helper reads an opcode through the sfz helpers, with a default for an absent one.
 */
#include "SfzRegionBuilder.h"

#include "SfzOpcodes.h"
#include "SfzSynthesisBuilder.h"

#include <algorithm>

namespace quenvar
{
namespace
{
using sfz::Opcode;

// Out-of-range values are clamped rather than rejected: -5 gives 0 and 200 gives 127.
uint8_t toMidiRange (int64_t value)
{
    return (uint8_t) std::clamp<int64_t> (value, 0, 127);
}

struct Keys
{
    int64_t lo, hi, centre;
};

// key sets the low, high and centre key at once and overrides lokey, hikey and pitch_keycenter;
// without it each of those falls back on its own default (0, 127, 60).
Keys readKeys (const sfz::RegionOpcodes& opcodes, int64_t noteOffset)
{
    if (const auto* key = opcodes.find (Opcode::key))
    {
        const auto value = sfz::note (*key, 60, noteOffset);
        return { value, value, value };
    }

    auto keyOf = [&] (Opcode opcode, int64_t fallback)
    {
        const auto* text = opcodes.find (opcode);
        return text != nullptr ? sfz::note (*text, fallback, noteOffset) : fallback;
    };
    return { keyOf (Opcode::lokey, 0), keyOf (Opcode::hikey, 127), keyOf (Opcode::pitchKeycenter, 60) };
}

void setTuning (Region& region, const sfz::RegionOpcodes& opcodes)
{
    region.coarseTune = sfz::integer32 (opcodes, Opcode::transpose, 0);
    region.fineTune = sfz::integer32 (opcodes, Opcode::tune, 0);
    region.keytrack = sfz::toFloat (sfz::number (opcodes, Opcode::pitchKeytrack, 100.0));
}

// Only a region whose reach differs from the default carries settings of
// its own; the rest share the defaults.
void setBendRange (Region& region, const sfz::RegionOpcodes& opcodes)
{
    auto controllers = region.controllers();
    // Bend reach is clamped to plus or minus 9600 cents so that it fits the int16_t fields;
    // defaults are 200 up and -200 down.
    controllers.bendUpCents = (int16_t) std::clamp (sfz::integer32 (opcodes, Opcode::bendUp, 200), -9600, 9600);
    controllers.bendDownCents = (int16_t) std::clamp (sfz::integer32 (opcodes, Opcode::bendDown, -200), -9600, 9600);
    if (controllers.bendUpCents != noRegionControllers.bendUpCents || controllers.bendDownCents != noRegionControllers.bendDownCents)
        region.setControllers (controllers);
}

void setLevel (Region& region, const sfz::RegionOpcodes& opcodes)
{
    region.attenuation = sfz::attenuation (sfz::number (opcodes, Opcode::amplitude, 100.0), sfz::number (opcodes, Opcode::volume, 0.0));
    // Pan in the file runs -100..100 and is halved: pan=100 gives 50, and pan=-150 gives -75,
    // which is clamped to -50.
    region.pan = sfz::toFloat (std::clamp (sfz::number (opcodes, Opcode::pan, 0.0) * 0.5, -50.0, 50.0));
}

struct EnvelopeTime
{
    Opcode opcode;
    float Region::*field;
};

// Member pointers let one loop handle the four envelope times that share one rule, negative values
// becoming 0; release and sustain have rules of their own.
constexpr EnvelopeTime envelopeTimes[] = {
    { Opcode::ampegDelay, &Region::delay },
    { Opcode::ampegAttack, &Region::attack },
    { Opcode::ampegHold, &Region::hold },
    { Opcode::ampegDecay, &Region::decay },
};

void setEnvelope (Region& region, const sfz::RegionOpcodes& opcodes)
{
    for (const auto& time : envelopeTimes)
        region.*time.field = sfz::toFloat (std::max (0.0, sfz::number (opcodes, time.opcode, 0.0)));

    // Release defaults to 0.001 seconds and is never shorter than minimumRelease.
    region.release = std::max (minimumRelease, sfz::toFloat (sfz::number (opcodes, Opcode::ampegRelease, 0.001)));
    region.sustainAttenuation = sfz::sustainAttenuation (sfz::number (opcodes, Opcode::ampegSustain, 100.0));
}

void setSampleWindow (SfzRegionDef& definition, const sfz::RegionOpcodes& opcodes)
{
    // A negative offset becomes 0; end keeps -1 when the opcode is absent.
    definition.offset = std::max<int64_t> (0, sfz::integer64 (opcodes, Opcode::offset, 0));
    definition.end = sfz::integer64 (opcodes, Opcode::end, -1);

    // The newer loop-mode opcode wins, and the older spelling is read only when the newer one
    // gives empty text.
    auto modeText = sfz::text (opcodes, Opcode::loopMode);
    if (modeText.empty())
        modeText = sfz::text (opcodes, Opcode::loopmodeOld);
    definition.loopMode = sfz::loopMode (modeText);

    // The newer opcode is chosen whenever it is present at all, even if its value does not parse;
    // otherwise the older one is read, with -1 as the default.
    auto frameOf = [&] (Opcode opcode, Opcode oldOpcode)
    {
        return sfz::integer64 (opcodes, opcodes.find (opcode) != nullptr ? opcode : oldOpcode, -1);
    };
    definition.loopStart = frameOf (Opcode::loopStart, Opcode::loopstartOld);
    definition.loopEnd = frameOf (Opcode::loopEnd, Opcode::loopendOld);
}
} // namespace

std::optional<SfzRegionDef> buildSfzRegion (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, SfzSamplePaths& samplePaths, SfzSharedExtras& sharedExtras)
{
    const auto sample = sfz::text (opcodes, Opcode::sample);
    // A region without a sample, or whose sample starts with "*", yields nothing.
    if (sample.empty() || sample[0] == '*')
        return std::nullopt;

    SfzRegionDef definition;
    auto& region = definition.region;
    definition.samplePath = samplePaths.pathOf (sfz::text (opcodes, Opcode::defaultPath), sample);

    const auto keys = readKeys (opcodes, noteOffset);
    region.loKey = toMidiRange (keys.lo);
    region.hiKey = toMidiRange (keys.hi);
    region.loVel = toMidiRange (sfz::integer32 (opcodes, Opcode::lovel, 0));
    region.hiVel = toMidiRange (sfz::integer32 (opcodes, Opcode::hivel, 127));
    // Checked after clamping: lokey=70 with hikey=60 gives no region, while lokey=-10 with
    // hikey=200 becomes 0..127.
    if (region.hiKey < region.loKey || region.hiVel < region.loVel)
        return std::nullopt;
    region.rootKey = toMidiRange (keys.centre);

    setTuning (region, opcodes);
    setBendRange (region, opcodes);
    setLevel (region, opcodes);
    setEnvelope (region, opcodes);
    setSampleWindow (definition, opcodes);
    // applySfzSynthesis reads region.sfz(), so the extras must be set before it runs.
    region.sfzExtras = sharedExtras.extrasFor (opcodes, noteOffset);
    applySfzSynthesis (region);
    return definition;
}
} // namespace quenvar
