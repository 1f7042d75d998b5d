#pragma once

#include "banks/model/RegionSynthesis.h"
#include "banks/model/SfzOpcodeTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quenvar
{
class SfzCurves;

// When a region sounds.
enum class SfzTrigger : uint8_t
{
    attack, // at note-on
    release, // at note-off (or when the sustain pedal lifts), with the velocity of its note-on
    releaseKey, // at note-off whatever the sustain pedal does
    first, // at note-on when no other note is held
    legato, // at note-on while another note is held
};

// How a region silenced by off_by ends.
enum class SfzOffMode : uint8_t
{
    fast, // within a few milliseconds
    normal, // with its own release
};

// Shape of a crossfade between its start and end key or velocity.
enum class SfzCrossfadeCurve : uint8_t
{
    power, // equal power: sqrt of the linear position
    gain, // linear in amplitude
};

// A key or velocity range over which a region fades in (from lo to hi) or
// out (from lo to hi). An empty fade (lo = hi) is a hard edge.
struct SfzFade
{
    uint8_t lo = 0;
    uint8_t hi = 0;

    // The fade of a region that gives neither opcode.
    static constexpr SfzFade byDefault (sfz::Opcode lo, sfz::Opcode hi)
    {
        return { sfz::defaultOf<uint8_t> (lo), sfz::defaultOf<uint8_t> (hi) };
    }
};

// What an SFZ region says beyond the fields of Region, read into plain data
// when the instrument loads. The voice pool acts on the conditions that
// choose regions, the choke groups and the polyphony limits; the voice on
// the amplitude and pitch shaping, the delays and how the sample plays. The
// filter and the filter and pitch envelopes reach the voice through
// RegionSynthesis (see applySfzSynthesis), in the units it has for every
// format. Other units are the file's own (decibels, percent, cents); keys
// are 0..127 after the control level's note offset. A key field of -1
// means the opcode was not given. Each field starts at its opcode's default
// (see opcodeRows).
struct SfzRegionExtras
{
    using Opcode = sfz::Opcode;

    // Conditions.
    int32_t seqLength = sfz::defaultOf<int32_t> (Opcode::seqLength);
    int32_t seqPosition = sfz::defaultOf<int32_t> (Opcode::seqPosition);
    float loRand = sfz::defaultOf<float> (Opcode::lorand); // the region plays when a random number in 0..1
    float hiRand = sfz::defaultOf<float> (Opcode::hirand); // lies in loRand .. hiRand (hiRand exclusive)
    int16_t swLoKey = sfz::defaultOf<int16_t> (Opcode::swLokey); // keys that act as keyswitches and are silent
    int16_t swHiKey = sfz::defaultOf<int16_t> (Opcode::swHikey);
    int16_t swLast = sfz::defaultOf<int16_t> (Opcode::swLast); // the last keyswitch pressed must be this one
    int16_t swDown = sfz::defaultOf<int16_t> (Opcode::swDown); // this key must be held
    int16_t swUp = sfz::defaultOf<int16_t> (Opcode::swUp); // this key must not be held
    int16_t swPrevious = sfz::defaultOf<int16_t> (Opcode::swPrevious); // the previous note played must be this one
    int16_t swDefault = sfz::defaultOf<int16_t> (Opcode::swDefault); // the keyswitch taken as last before any is pressed
    uint8_t loChan = sfz::defaultOf<uint8_t> (Opcode::lochan); // MIDI channels 1..16
    uint8_t hiChan = sfz::defaultOf<uint8_t> (Opcode::hichan);
    int16_t loBend = sfz::defaultOf<int16_t> (Opcode::lobend); // pitch wheel -8192..8192
    int16_t hiBend = sfz::defaultOf<int16_t> (Opcode::hibend);
    SfzTrigger trigger = SfzTrigger::attack;
    float rtDecay = sfz::defaultOf<float> (Opcode::rtDecay); // dB per second a release region loses for the time its note was held

    // Amplitude.
    float ampVeltrack = sfz::defaultOf<float> (Opcode::ampVeltrack); // percent
    bool ampVeltrackGiven = false; // without it (and a curve) the player's own velocity curve applies
    std::vector<std::pair<uint8_t, float>> ampVelcurve; // (velocity, gain 0..1), by velocity
    float ampKeytrack = sfz::defaultOf<float> (Opcode::ampKeytrack); // dB per key away from ampKeycenter
    uint8_t ampKeycenter = sfz::defaultOf<uint8_t> (Opcode::ampKeycenter);
    float ampegStart = sfz::defaultOf<float> (Opcode::ampegStart); // percent of full level the attack starts from
    // Velocity to amplitude envelope: seconds (or percent for sustain) added at velocity 127.
    float ampegVel2Delay = sfz::defaultOf<float> (Opcode::ampegVel2delay);
    float ampegVel2Attack = sfz::defaultOf<float> (Opcode::ampegVel2attack);
    float ampegVel2Hold = sfz::defaultOf<float> (Opcode::ampegVel2hold);
    float ampegVel2Decay = sfz::defaultOf<float> (Opcode::ampegVel2decay);
    float ampegVel2Sustain = sfz::defaultOf<float> (Opcode::ampegVel2sustain);
    float ampegVel2Release = sfz::defaultOf<float> (Opcode::ampegVel2release);
    SfzFade xfInVel = SfzFade::byDefault (Opcode::xfinLovel, Opcode::xfinHivel);
    SfzFade xfOutVel = SfzFade::byDefault (Opcode::xfoutLovel, Opcode::xfoutHivel);
    SfzFade xfInKey = SfzFade::byDefault (Opcode::xfinLokey, Opcode::xfinHikey);
    SfzFade xfOutKey = SfzFade::byDefault (Opcode::xfoutLokey, Opcode::xfoutHikey);
    SfzCrossfadeCurve xfVelcurve = SfzCrossfadeCurve::power;
    SfzCrossfadeCurve xfKeycurve = SfzCrossfadeCurve::power;
    float ampRandom = sfz::defaultOf<float> (Opcode::ampRandom); // dB, up to this much added at random
    float pitchRandom = sfz::defaultOf<float> (Opcode::pitchRandom); // cents, up to this much either way
    float delay = sfz::defaultOf<float> (Opcode::delay); // seconds before the region starts
    float delayRandom = sfz::defaultOf<float> (Opcode::delayRandom); // seconds, up to this much added

    // Playback.
    int64_t offsetRandom = sfz::defaultOf<int64_t> (Opcode::offsetRandom); // frames, up to this many added to offset
    int32_t count = sfz::defaultOf<int32_t> (Opcode::count); // times the whole window plays, one after the other; 0 = as its loop mode says
    bool oneShot = false; // plays to its end whatever note-off does
    int64_t group = sfz::defaultOf<int64_t> (Opcode::group);
    int64_t offBy = sfz::defaultOf<int64_t> (Opcode::offBy); // a region of this group starting silences this one
    SfzOffMode offMode = SfzOffMode::fast;
    int32_t polyphony = sfz::defaultOf<int32_t> (Opcode::polyphony); // voices of this region's group; -1 = no limit
    int32_t notePolyphony = sfz::defaultOf<int32_t> (Opcode::notePolyphony); // voices per key; -1 = no limit
    bool noteSelfmask = true;

    // Filter; cutoff below 0 means no filter.
    RegionSynthesis::FilterResponse filType = RegionSynthesis::FilterResponse::lowpass2Pole;
    float cutoff = sfz::defaultOf<float> (Opcode::cutoff); // Hz
    float resonance = sfz::defaultOf<float> (Opcode::resonance); // dB
    float filVeltrack = sfz::defaultOf<float> (Opcode::filVeltrack); // cents at velocity 127
    float filKeytrack = sfz::defaultOf<float> (Opcode::filKeytrack); // cents per key away from filKeycenter
    uint8_t filKeycenter = sfz::defaultOf<uint8_t> (Opcode::filKeycenter);

    // The filter and pitch envelope generators, and their depths in cents.
    EnvelopeShape fileg;
    float filegDepth = sfz::defaultOf<float> (Opcode::filegDepth);
    EnvelopeShape pitcheg;
    float pitchegDepth = sfz::defaultOf<float> (Opcode::pitchegDepth);

    // The instrument's <curve> headers, shared by its regions; set only for
    // a region whose controllers name a curve (see sfzCurveAt).
    std::shared_ptr<const SfzCurves> curves;
};
} // namespace quenvar
