/*
 * Builds the SFZ-only settings of one region from its parsed opcodes. A Reader wraps the opcode
 * lookup, clamps each number to a range, and falls back to a default when the opcode is absent.
 * Four group readers then fill the conditions, amplitude, playback and filter fields in turn. When
 * a set is passed, every opcode consulted is marked in it, whether or not the region gives it.
 */
#include "SfzExtrasBuilder.h"

#include "SfzText.h"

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
    // Optional; when null, lookups are not recorded.
    sfz::OpcodeSet* looked;

    // Every read goes through here, so that the caller learns which
    // opcodes the extras depend on.
    const std::string_view* find (Opcode opcode) const
    {
        // Marked before the lookup, so absent opcodes are recorded too, since their absence also
        // shapes the result.
        if (looked != nullptr)
            looked->set ((size_t) opcode);
        return opcodes.find (opcode);
    }

    bool given (Opcode opcode) const { return find (opcode) != nullptr; }

    double number (Opcode opcode, double fallback) const
    {
        const auto* value = find (opcode);
        return value != nullptr ? sfz::number (*value) : fallback;
    }

    // Clamps the parsed number, so a lorand of 1.5 gives 1.0.
    float real (Opcode opcode, double fallback, double lo, double hi) const
    {
        return sfz::toFloat (std::clamp (number (opcode, fallback), lo, hi));
    }

    int64_t whole (Opcode opcode, int64_t fallback, int64_t lo, int64_t hi) const
    {
        // The fallback goes through the same conversion and clamp; a seqLength of 0, for instance,
        // becomes 1.
        return std::clamp (sfz::integer64 (number (opcode, (double) fallback)), lo, hi);
    }

    // A key, by number or note name; fallback when absent or unreadable.
    int16_t key (Opcode opcode, int16_t fallback) const
    {
        const auto* value = find (opcode);
        if (value == nullptr)
            return fallback;
        const auto note = sfz::note (*value, -1, noteOffset);
        // A negative result gives the fallback; anything above 127 is held at 127.
        return note < 0 ? fallback : (int16_t) std::min<int64_t> (note, 127);
    }

    // The fallbacks passed here are 0..127 and a key read is also within 0..127, so the narrowing
    // keeps the value.
    uint8_t key8 (Opcode opcode, uint8_t fallback) const { return (uint8_t) key (opcode, fallback); }

    std::string word (Opcode opcode) const
    {
        const auto* value = find (opcode);
        // Lower-cased, so values match in any case; an absent opcode gives the empty string, which
        // each caller treats as its default.
        return sfz::toLowerAscii (std::string (value != nullptr ? *value : std::string_view()));
    }
};

constexpr double maxSeconds = 100.0;
constexpr double maxCents = 12000.0;

SfzTrigger triggerOf (const std::string& text)
{
    if (text == "release")
        return SfzTrigger::release;
    if (text == "release_key")
        return SfzTrigger::releaseKey;
    if (text == "first")
        return SfzTrigger::first;
    if (text == "legato")
        return SfzTrigger::legato;
    // Empty or unrecognised text falls to attack.
    return SfzTrigger::attack;
}

SfzFilterType filterOf (const std::string& text)
{
    struct Name
    {
        const char* text;
        SfzFilterType type;
    };
    static constexpr Name names[] = {
        { "lpf_1p", SfzFilterType::lowpass1Pole },
        { "lpf_2p", SfzFilterType::lowpass2Pole },
        { "hpf_1p", SfzFilterType::highpass1Pole },
        { "hpf_2p", SfzFilterType::highpass2Pole },
        { "bpf_2p", SfzFilterType::bandpass2Pole },
        { "brf_2p", SfzFilterType::bandreject2Pole },
    };
    for (const auto& name : names)
        if (text == name.text)
            return name.type;
    // An absent or unknown filter type gives the two-pole low-pass.
    return SfzFilterType::lowpass2Pole;
}

SfzCrossfadeCurve curveOf (const std::string& text)
{
    // Only "gain" selects the gain curve; anything else, absence included, gives power.
    return text == "gain" ? SfzCrossfadeCurve::gain : SfzCrossfadeCurve::power;
}

void readConditions (const Reader& in, SfzRegionExtras& x)
{
    x.seqLength = (int32_t) in.whole (Opcode::seqLength, 1, 1, 1000000);
    x.seqPosition = (int32_t) in.whole (Opcode::seqPosition, 1, 1, 1000000);
    x.loRand = in.real (Opcode::lorand, 0.0, 0.0, 1.0);
    x.hiRand = in.real (Opcode::hirand, 1.0, 0.0, 1.0);
    x.swLoKey = in.key (Opcode::swLokey, 0);
    x.swHiKey = in.key (Opcode::swHikey, 127);
    // -1 marks a switch key the region does not set; swLoKey and swHiKey instead default to the
    // full 0..127 span.
    x.swLast = in.key (Opcode::swLast, -1);
    x.swDown = in.key (Opcode::swDown, -1);
    x.swUp = in.key (Opcode::swUp, -1);
    x.swPrevious = in.key (Opcode::swPrevious, -1);
    x.swDefault = in.key (Opcode::swDefault, -1);
    // MIDI channels are counted 1..16 here, not from 0.
    x.loChan = (uint8_t) in.whole (Opcode::lochan, 1, 1, 16);
    x.hiChan = (uint8_t) in.whole (Opcode::hichan, 16, 1, 16);
    x.loBend = (int16_t) in.whole (Opcode::lobend, -8192, -8192, 8192);
    x.hiBend = (int16_t) in.whole (Opcode::hibend, 8192, -8192, 8192);
    x.trigger = triggerOf (in.word (Opcode::trigger));
    x.rtDecay = in.real (Opcode::rtDecay, 0.0, 0.0, 200.0);
}

void readVelcurve (const sfz::RegionOpcodes& opcodes, SfzRegionExtras& x)
{
    for (const auto& [velocity, value] : opcodes.velcurve())
        x.ampVelcurve.emplace_back ((uint8_t) velocity, sfz::toFloat (std::clamp (sfz::number (*value), 0.0, 1.0)));
    // Sorting the pairs orders the points by velocity, so the curve reads in rising order whatever
    // order the opcodes came in.
    std::sort (x.ampVelcurve.begin(), x.ampVelcurve.end());
}

SfzFade fadeOf (const Reader& in, Opcode lo, Opcode hi, uint8_t fallback, bool keys)
{
    auto read = [&] (Opcode opcode)
    { return keys ? in.key8 (opcode, fallback) : (uint8_t) in.whole (opcode, fallback, 0, 127); };
    return { read (lo), read (hi) };
}

void readAmplitude (const Reader& in, SfzRegionExtras& x)
{
    x.ampVeltrack = in.real (Opcode::ampVeltrack, 100.0, -100.0, 100.0);
    // Kept apart because a given 100 and the default 100 would otherwise look the same.
    x.ampVeltrackGiven = in.given (Opcode::ampVeltrack);
    readVelcurve (in.opcodes, x);
    x.ampKeytrack = in.real (Opcode::ampKeytrack, 0.0, -96.0, 12.0);
    x.ampKeycenter = in.key8 (Opcode::ampKeycenter, 60);
    x.ampegStart = in.real (Opcode::ampegStart, 0.0, 0.0, 100.0);
    x.ampegVel2Delay = in.real (Opcode::ampegVel2delay, 0.0, -maxSeconds, maxSeconds);
    x.ampegVel2Attack = in.real (Opcode::ampegVel2attack, 0.0, -maxSeconds, maxSeconds);
    x.ampegVel2Hold = in.real (Opcode::ampegVel2hold, 0.0, -maxSeconds, maxSeconds);
    x.ampegVel2Decay = in.real (Opcode::ampegVel2decay, 0.0, -maxSeconds, maxSeconds);
    x.ampegVel2Sustain = in.real (Opcode::ampegVel2sustain, 0.0, -100.0, 100.0);
    x.ampegVel2Release = in.real (Opcode::ampegVel2release, 0.0, -maxSeconds, maxSeconds);
    x.xfInVel = fadeOf (in, Opcode::xfinLovel, Opcode::xfinHivel, 0, false);
    // The defaults put fade-in bounds at 0 and fade-out bounds at 127.
    x.xfOutVel = fadeOf (in, Opcode::xfoutLovel, Opcode::xfoutHivel, 127, false);
    x.xfInKey = fadeOf (in, Opcode::xfinLokey, Opcode::xfinHikey, 0, true);
    x.xfOutKey = fadeOf (in, Opcode::xfoutLokey, Opcode::xfoutHikey, 127, true);
    x.xfVelcurve = curveOf (in.word (Opcode::xfVelcurve));
    x.xfKeycurve = curveOf (in.word (Opcode::xfKeycurve));
    x.ampRandom = in.real (Opcode::ampRandom, 0.0, 0.0, 24.0);
    x.pitchRandom = in.real (Opcode::pitchRandom, 0.0, 0.0, maxCents);
    x.delay = in.real (Opcode::delay, 0.0, 0.0, maxSeconds);
    x.delayRandom = in.real (Opcode::delayRandom, 0.0, 0.0, maxSeconds);
}

void readPlayback (const Reader& in, SfzRegionExtras& x)
{
    // Offsets are capped at 2^40 frames, which keeps the value well inside int64_t.
    constexpr int64_t maxFrames = 1LL << 40;
    x.offsetRandom = in.whole (Opcode::offsetRandom, 0, 0, maxFrames);
    x.count = (int32_t) in.whole (Opcode::count, 0, 0, 1000000);
    auto loopMode = in.word (Opcode::loopMode);
    // The older spelling is read only when the current one is absent or empty, so the current one
    // wins when both appear.
    if (loopMode.empty())
        loopMode = in.word (Opcode::loopmodeOld);
    // A counted sample plays its passes to the end whatever note-off does.
    x.oneShot = loopMode == "one_shot" || x.count > 0;
    // group and offBy share a ±2^40 cap, so negative numbers are kept.
    x.group = in.whole (Opcode::group, 0, -(1LL << 40), 1LL << 40);
    x.offBy = in.whole (Opcode::offBy, 0, -(1LL << 40), 1LL << 40);
    // Anything other than "normal", including no off mode at all, gives fast.
    x.offMode = in.word (Opcode::offMode) == "normal" ? SfzOffMode::normal : SfzOffMode::fast;
    // -1 means no limit was given; a given value is clamped to 0..1024.
    x.polyphony = in.given (Opcode::polyphony) ? (int32_t) in.whole (Opcode::polyphony, -1, 0, 1024) : -1;
    x.notePolyphony = in.given (Opcode::notePolyphony) ? (int32_t) in.whole (Opcode::notePolyphony, -1, 0, 1024) : -1;
    // Self-masking stays on unless the region says "off".
    x.noteSelfmask = in.word (Opcode::noteSelfmask) != "off";
}

struct EnvelopeOpcodes
{
    Opcode delay, start, attack, hold, decay, sustain, release, depth;
};

SfzEnvelope envelopeOf (const Reader& in, const EnvelopeOpcodes& o)
{
    SfzEnvelope e;
    e.delay = in.real (o.delay, 0.0, 0.0, maxSeconds);
    e.start = in.real (o.start, 0.0, 0.0, 100.0);
    e.attack = in.real (o.attack, 0.0, 0.0, maxSeconds);
    e.hold = in.real (o.hold, 0.0, 0.0, maxSeconds);
    e.decay = in.real (o.decay, 0.0, 0.0, maxSeconds);
    // Sustain defaults to 100, while the other stages default to 0.
    e.sustain = in.real (o.sustain, 100.0, 0.0, 100.0);
    e.release = in.real (o.release, 0.0, 0.0, maxSeconds);
    // Depth alone may be negative, in cents up to ±12000.
    e.depth = in.real (o.depth, 0.0, -maxCents, maxCents);
    return e;
}

void readFilter (const Reader& in, SfzRegionExtras& x)
{
    auto type = in.word (Opcode::filType);
    if (type.empty())
        type = in.word (Opcode::filtypeOld);
    x.filType = filterOf (type);
    // -1 marks that no cutoff was given, which keeps it distinct from a given cutoff of 0.
    x.cutoff = in.given (Opcode::cutoff) ? in.real (Opcode::cutoff, -1.0, 0.0, 100000.0) : -1.0f;
    x.resonance = in.real (Opcode::resonance, 0.0, 0.0, 40.0);
    x.filVeltrack = in.real (Opcode::filVeltrack, 0.0, -maxCents, maxCents);
    x.filKeytrack = in.real (Opcode::filKeytrack, 0.0, 0.0, 1200.0);
    x.filKeycenter = in.key8 (Opcode::filKeycenter, 60);
    x.fileg = envelopeOf (in, { Opcode::filegDelay, Opcode::filegStart, Opcode::filegAttack, Opcode::filegHold, Opcode::filegDecay, Opcode::filegSustain, Opcode::filegRelease, Opcode::filegDepth });
    x.pitcheg = envelopeOf (in, { Opcode::pitchegDelay, Opcode::pitchegStart, Opcode::pitchegAttack, Opcode::pitchegHold, Opcode::pitchegDecay, Opcode::pitchegSustain, Opcode::pitchegRelease, Opcode::pitchegDepth });
}
} // namespace

SfzRegionExtras buildSfzExtras (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, sfz::OpcodeSet* looked)
{
    const Reader in { opcodes, noteOffset, looked };
    SfzRegionExtras extras;
    readConditions (in, extras);
    readAmplitude (in, extras);
    readPlayback (in, extras);
    readFilter (in, extras);
    return extras;
}
} // namespace quenvar
