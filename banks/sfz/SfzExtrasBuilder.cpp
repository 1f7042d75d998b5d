/*
 * Turns one SFZ region's opcode values into an SfzRegionExtras. buildSfzExtras wraps the opcodes,
 * the note offset and the optional looked set in a Reader, then fills the extras in four passes:
 * conditions, amplitude, playback and filter. Each value except the velocity curve is fetched
 * through Reader::find, which records the opcode in looked. Word opcodes are lowercased and
 * matched against small name tables, and a word that matches no entry leaves the field at its
 * default.
 */
#include "banks/sfz/SfzExtrasBuilder.h"

#include "banks/sfz/SfzText.h"

#include <algorithm>

namespace quenvar
{
namespace
{
using sfz::Opcode;

struct Reader
{
    const sfz::RegionOpcodes& opcodes;
    int64_t noteOffset;
    // May be null, in which case nothing is recorded.
    sfz::OpcodeSet* looked;

    // Every read goes through here, so that the caller learns which
    // opcodes the extras depend on.
    const std::string_view* find (Opcode opcode) const
    {
        if (looked != nullptr)
            looked->set ((size_t) opcode);
        return opcodes.find (opcode);
    }

    bool given (Opcode opcode) const { return find (opcode) != nullptr; }

    float real (Opcode opcode) const { return sfz::toFloat (sfz::number (opcode, find (opcode))); }

    int64_t whole (Opcode opcode) const { return sfz::integer64 (sfz::number (opcode, find (opcode))); }

    // A key, by number or note name; the opcode's default when absent,
    // unreadable or below key 0 after the note offset.
    int16_t key (Opcode opcode) const
    {
        const auto* value = find (opcode);
        // With noteOffset -10, a given 5 becomes -5, so the opcode's default is used instead.
        const auto note = value != nullptr ? sfz::note (*value, -1, noteOffset) : -1;
        // Keys above the opcode's row bound are held at that bound.
        return (int16_t) (note < 0 ? sfz::defaultOf<int64_t> (opcode) : std::min<int64_t> (note, (int64_t) sfz::rowOf (opcode).hi));
    }

    // For fields stored in a byte; the key is cut to its low eight bits.
    uint8_t key8 (Opcode opcode) const { return (uint8_t) key (opcode); }

    std::string word (Opcode opcode) const
    {
        const auto* value = find (opcode);
        // An absent opcode reads as the empty word. Lowercasing lets "Attack" match the lowercase
        // table entries.
        return sfz::toLowerAscii (std::string (value != nullptr ? *value : std::string_view()));
    }
};

// What the names a word opcode takes stand for.
template <typename Value>
struct Named
{
    const char* text;
    Value value;
};

// Sets field to what text names; a text naming none of them leaves the
// field's default.
template <typename Value, size_t N>
void setNamed (const std::string& text, const Named<Value> (&names)[N], Value& field)
{
    // The comparison is exact, so text must already be lowercased as Reader::word returns it.
    // Every entry is checked, so a text appearing twice would take the later value.
    for (const auto& name : names)
        if (text == name.text)
            field = name.value;
}

constexpr Named<SfzTrigger> triggerNames[] = {
    { "attack", SfzTrigger::attack },
    { "release", SfzTrigger::release },
    { "release_key", SfzTrigger::releaseKey },
    { "first", SfzTrigger::first },
    { "legato", SfzTrigger::legato },
};

constexpr Named<RegionSynthesis::FilterResponse> filterNames[] = {
    { "lpf_1p", RegionSynthesis::FilterResponse::lowpass1Pole },
    { "lpf_2p", RegionSynthesis::FilterResponse::lowpass2Pole },
    { "hpf_1p", RegionSynthesis::FilterResponse::highpass1Pole },
    { "hpf_2p", RegionSynthesis::FilterResponse::highpass2Pole },
    { "bpf_2p", RegionSynthesis::FilterResponse::bandpass2Pole },
    { "brf_2p", RegionSynthesis::FilterResponse::bandreject2Pole },
};

constexpr Named<SfzCrossfadeCurve> crossfadeCurveNames[] = {
    { "power", SfzCrossfadeCurve::power },
    { "gain", SfzCrossfadeCurve::gain },
};

constexpr Named<SfzOffMode> offModeNames[] = {
    { "fast", SfzOffMode::fast },
    { "normal", SfzOffMode::normal },
};

// Reads the conditions under which a region plays: sequence position, random range, keyswitches,
// channel and bend ranges, and trigger. Keyswitch keys go through Reader::key, so note names and
// noteOffset apply to them.
void readConditions (const Reader& in, SfzRegionExtras& extras)
{
    extras.seqLength = (int32_t) in.whole (Opcode::seqLength);
    extras.seqPosition = (int32_t) in.whole (Opcode::seqPosition);
    extras.loRand = in.real (Opcode::lorand);
    extras.hiRand = in.real (Opcode::hirand);
    extras.swLoKey = in.key (Opcode::swLokey);
    extras.swHiKey = in.key (Opcode::swHikey);
    extras.swLast = in.key (Opcode::swLast);
    extras.swDown = in.key (Opcode::swDown);
    extras.swUp = in.key (Opcode::swUp);
    extras.swPrevious = in.key (Opcode::swPrevious);
    extras.swDefault = in.key (Opcode::swDefault);
    extras.loChan = (uint8_t) in.whole (Opcode::lochan);
    extras.hiChan = (uint8_t) in.whole (Opcode::hichan);
    extras.loBend = (int16_t) in.whole (Opcode::lobend);
    extras.hiBend = (int16_t) in.whole (Opcode::hibend);
    setNamed (in.word (Opcode::trigger), triggerNames, extras.trigger);
    extras.rtDecay = in.real (Opcode::rtDecay);
}

// Reads the curve points straight from opcodes rather than through Reader::find, so amp_velcurve_N
// never reaches looked. Each point's value is held to 0..1 before it is narrowed to float.
void readVelcurve (const sfz::RegionOpcodes& opcodes, SfzRegionExtras& extras)
{
    for (const auto& [velocity, value] : opcodes.velcurve())
        extras.ampVelcurve.emplace_back ((uint8_t) velocity, sfz::toFloat (std::clamp (sfz::number (*value), 0.0, 1.0)));
    // Sorting the pairs orders the points by velocity, whatever order velcurve() yields them in.
    std::sort (extras.ampVelcurve.begin(), extras.ampVelcurve.end());
}

SfzFade velocityFadeOf (const Reader& in, Opcode lo, Opcode hi)
{
    // Velocity fade bounds are plain numbers, while keyFadeOf reads note names and applies the
    // offset.
    return { (uint8_t) in.whole (lo), (uint8_t) in.whole (hi) };
}

SfzFade keyFadeOf (const Reader& in, Opcode lo, Opcode hi)
{
    return { in.key8 (lo), in.key8 (hi) };
}

void readAmplitude (const Reader& in, SfzRegionExtras& extras)
{
    extras.ampVeltrack = in.real (Opcode::ampVeltrack);
    // Lets later code tell an explicit amp_veltrack from its default, since real alone gives the
    // same number for both.
    extras.ampVeltrackGiven = in.given (Opcode::ampVeltrack);
    readVelcurve (in.opcodes, extras);
    extras.ampKeytrack = in.real (Opcode::ampKeytrack);
    extras.ampKeycenter = in.key8 (Opcode::ampKeycenter);
    extras.ampegStart = in.real (Opcode::ampegStart);
    extras.ampegVel2Delay = in.real (Opcode::ampegVel2delay);
    extras.ampegVel2Attack = in.real (Opcode::ampegVel2attack);
    extras.ampegVel2Hold = in.real (Opcode::ampegVel2hold);
    extras.ampegVel2Decay = in.real (Opcode::ampegVel2decay);
    extras.ampegVel2Sustain = in.real (Opcode::ampegVel2sustain);
    extras.ampegVel2Release = in.real (Opcode::ampegVel2release);
    extras.xfInVel = velocityFadeOf (in, Opcode::xfinLovel, Opcode::xfinHivel);
    extras.xfOutVel = velocityFadeOf (in, Opcode::xfoutLovel, Opcode::xfoutHivel);
    extras.xfInKey = keyFadeOf (in, Opcode::xfinLokey, Opcode::xfinHikey);
    extras.xfOutKey = keyFadeOf (in, Opcode::xfoutLokey, Opcode::xfoutHikey);
    setNamed (in.word (Opcode::xfVelcurve), crossfadeCurveNames, extras.xfVelcurve);
    setNamed (in.word (Opcode::xfKeycurve), crossfadeCurveNames, extras.xfKeycurve);
    extras.ampRandom = in.real (Opcode::ampRandom);
    extras.pitchRandom = in.real (Opcode::pitchRandom);
    extras.delay = in.real (Opcode::delay);
    extras.delayRandom = in.real (Opcode::delayRandom);
}

void readPlayback (const Reader& in, SfzRegionExtras& extras)
{
    extras.offsetRandom = in.whole (Opcode::offsetRandom);
    extras.count = (int32_t) in.whole (Opcode::count);
    auto loopMode = in.word (Opcode::loopMode);
    // The older loopmode spelling is consulted only when loop_mode is absent or empty.
    if (loopMode.empty())
        loopMode = in.word (Opcode::loopmodeOld);
    // A counted sample plays its passes to the end whatever note-off does.
    extras.oneShot = loopMode == "one_shot" || extras.count > 0;
    extras.group = in.whole (Opcode::group);
    extras.offBy = in.whole (Opcode::offBy);
    setNamed (in.word (Opcode::offMode), offModeNames, extras.offMode);
    extras.polyphony = (int32_t) in.whole (Opcode::polyphony);
    extras.notePolyphony = (int32_t) in.whole (Opcode::notePolyphony);
    // Self-masking stays on unless the word is exactly "off", including when the opcode is absent.
    extras.noteSelfmask = in.word (Opcode::noteSelfmask) != "off";
}

struct EnvelopeOpcodes
{
    // The seven opcodes of one envelope, so that envelopeOf serves both the filter and the pitch
    // envelope.
    Opcode delay, start, attack, hold, decay, sustain, release;
};

// The file gives start and sustain in percent of full level.
float levelOf (const Reader& in, Opcode percent)
{
    // A sustain of 50 gives a level of 0.5.
    return in.real (percent) / 100.0f;
}

EnvelopeShape envelopeOf (const Reader& in, const EnvelopeOpcodes& stages)
{
    EnvelopeShape shape;
    shape.delay = in.real (stages.delay);
    shape.startLevel = levelOf (in, stages.start);
    shape.attack = in.real (stages.attack);
    shape.hold = in.real (stages.hold);
    shape.decay = in.real (stages.decay);
    shape.sustainLevel = levelOf (in, stages.sustain);
    shape.release = in.real (stages.release);
    return shape;
}

void readFilter (const Reader& in, SfzRegionExtras& extras)
{
    auto type = in.word (Opcode::filType);
    // fil_type wins over the older filtype spelling. A type naming no filter keeps the field's
    // default response.
    if (type.empty())
        type = in.word (Opcode::filtypeOld);
    setNamed (type, filterNames, extras.filType);
    extras.cutoff = in.real (Opcode::cutoff);
    extras.resonance = in.real (Opcode::resonance);
    extras.filVeltrack = in.real (Opcode::filVeltrack);
    extras.filKeytrack = in.real (Opcode::filKeytrack);
    extras.filKeycenter = in.key8 (Opcode::filKeycenter);
    extras.fileg = envelopeOf (in, { Opcode::filegDelay, Opcode::filegStart, Opcode::filegAttack, Opcode::filegHold, Opcode::filegDecay, Opcode::filegSustain, Opcode::filegRelease });
    extras.filegDepth = in.real (Opcode::filegDepth);
    extras.pitcheg = envelopeOf (in, { Opcode::pitchegDelay, Opcode::pitchegStart, Opcode::pitchegAttack, Opcode::pitchegHold, Opcode::pitchegDecay, Opcode::pitchegSustain, Opcode::pitchegRelease });
    extras.pitchegDepth = in.real (Opcode::pitchegDepth);
}
} // namespace

SfzRegionExtras buildSfzExtras (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, sfz::OpcodeSet* looked)
{
    // The Reader keeps a reference to opcodes and the looked pointer, and it lives only for this
    // call.
    const Reader in { opcodes, noteOffset, looked };
    SfzRegionExtras extras;
    readConditions (in, extras);
    readAmplitude (in, extras);
    readPlayback (in, extras);
    readFilter (in, extras);
    return extras;
}
} // namespace quenvar
