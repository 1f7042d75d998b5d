#include "SfzRegionBuilder.h"

#include "SfzOpcodes.h"
#include "SfzText.h"

#include <algorithm>

namespace quenvar
{
namespace
{
uint8_t toMidiRange (int64_t value)
{
    return (uint8_t) std::clamp<int64_t> (value, 0, 127);
}

// Of alternating samples (sequences, random choice) only the first member
// is played; release triggers are not supported.
bool isPlayedOnNoteOn (const SfzMergedOpcodes& opcodes)
{
    const auto trigger = sfz::toLowerAscii (sfz::text (opcodes, "trigger"));
    if (trigger == "release" || trigger == "release_key")
        return false;

    return sfz::number (opcodes, "seq_position", 1.0) <= 1.0
           && sfz::number (opcodes, "lorand", 0.0) <= 0.0;
}

juce::File samplePath (const SfzMergedOpcodes& opcodes, const juce::File& sampleFolder)
{
    auto path = sfz::text (opcodes, "default_path") + sfz::text (opcodes, "sample");
    std::replace (path.begin(), path.end(), '\\', '/');
    return sampleFolder.getChildFile (juce::String::fromUTF8 (path.data(), (int) path.size()));
}

struct Keys
{
    int64_t lo, hi, centre;
};

Keys readKeys (const SfzMergedOpcodes& opcodes, int64_t noteOffset)
{
    if (const auto* key = sfz::find (opcodes, "key"))
    {
        const auto value = sfz::note (*key, 60, noteOffset);
        return { value, value, value };
    }

    auto keyOf = [&] (const char* name, int64_t fallback)
    {
        const auto* text = sfz::find (opcodes, name);
        return text != nullptr ? sfz::note (*text, fallback, noteOffset) : fallback;
    };
    return { keyOf ("lokey", 0), keyOf ("hikey", 127), keyOf ("pitch_keycenter", 60) };
}

void setTuning (Region& region, const SfzMergedOpcodes& opcodes)
{
    region.coarseTune = sfz::integer32 (opcodes, "transpose", 0);
    region.fineTune = sfz::integer32 (opcodes, "tune", 0);
    region.keytrack = sfz::toFloat (sfz::number (opcodes, "pitch_keytrack", 100.0));
}

void setLevel (Region& region, const SfzMergedOpcodes& opcodes)
{
    region.attenuation = sfz::attenuation (sfz::number (opcodes, "amplitude", 100.0), sfz::number (opcodes, "volume", 0.0));
    region.pan = sfz::toFloat (std::clamp (sfz::number (opcodes, "pan", 0.0) * 0.5, -50.0, 50.0));
}

struct EnvelopeTime
{
    const char* opcode;
    float Region::*field;
};

constexpr EnvelopeTime envelopeTimes[] = {
    { "ampeg_delay", &Region::delay },
    { "ampeg_attack", &Region::attack },
    { "ampeg_hold", &Region::hold },
    { "ampeg_decay", &Region::decay },
};

void setEnvelope (Region& region, const SfzMergedOpcodes& opcodes)
{
    for (const auto& time : envelopeTimes)
        region.*time.field = sfz::toFloat (std::max (0.0, sfz::number (opcodes, time.opcode, 0.0)));

    region.release = std::max (minimumRelease, sfz::toFloat (sfz::number (opcodes, "ampeg_release", 0.001)));
    region.sustainAttenuation = sfz::sustainAttenuation (sfz::number (opcodes, "ampeg_sustain", 100.0));
}

void setSampleWindow (SfzRegionDef& definition, const SfzMergedOpcodes& opcodes)
{
    definition.offset = std::max<int64_t> (0, sfz::integer64 (opcodes, "offset", 0));
    definition.end = sfz::integer64 (opcodes, "end", -1);

    auto modeText = sfz::text (opcodes, "loop_mode");
    if (modeText.empty())
        modeText = sfz::text (opcodes, "loopmode");
    definition.loopMode = sfz::loopMode (modeText);

    auto frameOf = [&] (const char* name, const char* oldName)
    {
        return sfz::integer64 (opcodes, sfz::find (opcodes, name) != nullptr ? name : oldName, -1);
    };
    definition.loopStart = frameOf ("loop_start", "loopstart");
    definition.loopEnd = frameOf ("loop_end", "loopend");
}
} // namespace

std::optional<SfzRegionDef> buildSfzRegion (const SfzMergedOpcodes& opcodes, int64_t noteOffset, const juce::File& sampleFolder)
{
    if (! isPlayedOnNoteOn (opcodes))
        return std::nullopt;

    const auto sample = sfz::text (opcodes, "sample");
    if (sample.empty() || sample[0] == '*')
        return std::nullopt;

    SfzRegionDef definition;
    auto& region = definition.region;
    definition.samplePath = samplePath (opcodes, sampleFolder).getFullPathName();

    const auto keys = readKeys (opcodes, noteOffset);
    region.loKey = toMidiRange (keys.lo);
    region.hiKey = toMidiRange (keys.hi);
    region.loVel = toMidiRange (sfz::integer32 (opcodes, "lovel", 0));
    region.hiVel = toMidiRange (sfz::integer32 (opcodes, "hivel", 127));
    if (region.hiKey < region.loKey || region.hiVel < region.loVel)
        return std::nullopt;
    region.rootKey = toMidiRange (keys.centre);

    setTuning (region, opcodes);
    setLevel (region, opcodes);
    setEnvelope (region, opcodes);
    setSampleWindow (definition, opcodes);
    return definition;
}
} // namespace quenvar
