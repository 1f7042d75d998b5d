#pragma once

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

enum class SfzFilterType : uint8_t
{
    lowpass1Pole,
    lowpass2Pole,
    highpass1Pole,
    highpass2Pole,
    bandpass2Pole,
    bandreject2Pole,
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
};

// An SFZ envelope generator other than the amplitude one: times in seconds,
// start and sustain in percent of full level, depth in cents.
struct SfzEnvelope
{
    float delay = 0.0f;
    float start = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float sustain = 100.0f;
    float release = 0.0f;
    float depth = 0.0f;
};

// The SFZ opcodes a region carries that the voice does not act on yet,
// read into plain data so that the voice pool can: conditions that choose
// regions, amplitude and pitch shaping, choke groups, polyphony and the
// filter. Units are the file's own where the model has none (decibels,
// percent, cents); keys are 0..127 after the control level's note offset.
// A key field of -1 means the opcode was not given.
struct SfzRegionExtras
{
    // Conditions.
    int32_t seqLength = 1;
    int32_t seqPosition = 1;
    float loRand = 0.0f; // the region plays when a random number in 0..1
    float hiRand = 1.0f; // lies in loRand .. hiRand (hiRand exclusive)
    int16_t swLoKey = 0; // keys that act as keyswitches and are silent
    int16_t swHiKey = 127;
    int16_t swLast = -1; // the last keyswitch pressed must be this one
    int16_t swDown = -1; // this key must be held
    int16_t swUp = -1; // this key must not be held
    int16_t swPrevious = -1; // the previous note played must be this one
    int16_t swDefault = -1; // the keyswitch taken as last before any is pressed
    uint8_t loChan = 1; // MIDI channels 1..16
    uint8_t hiChan = 16;
    int16_t loBend = -8192; // pitch wheel -8192..8192
    int16_t hiBend = 8192;
    SfzTrigger trigger = SfzTrigger::attack;
    float rtDecay = 0.0f; // dB per second a release region loses for the time its note was held

    // Amplitude.
    float ampVeltrack = 100.0f; // percent
    bool ampVeltrackGiven = false; // without it (and a curve) the player's own velocity curve applies
    std::vector<std::pair<uint8_t, float>> ampVelcurve; // (velocity, gain 0..1), by velocity
    float ampKeytrack = 0.0f; // dB per key away from ampKeycenter
    uint8_t ampKeycenter = 60;
    float ampegStart = 0.0f; // percent of full level the attack starts from
    // Velocity to amplitude envelope: seconds (or percent for sustain) added at velocity 127.
    float ampegVel2Delay = 0.0f, ampegVel2Attack = 0.0f, ampegVel2Hold = 0.0f;
    float ampegVel2Decay = 0.0f, ampegVel2Sustain = 0.0f, ampegVel2Release = 0.0f;
    SfzFade xfInVel { 0, 0 }, xfOutVel { 127, 127 };
    SfzFade xfInKey { 0, 0 }, xfOutKey { 127, 127 };
    SfzCrossfadeCurve xfVelcurve = SfzCrossfadeCurve::power;
    SfzCrossfadeCurve xfKeycurve = SfzCrossfadeCurve::power;
    float ampRandom = 0.0f; // dB, up to this much added at random
    float pitchRandom = 0.0f; // cents, up to this much either way
    float delay = 0.0f; // seconds before the region starts
    float delayRandom = 0.0f; // seconds, up to this much added

    // Playback.
    int64_t offsetRandom = 0; // frames, up to this many added to offset
    int32_t count = 0; // times the whole window plays, one after the other; 0 = as its loop mode says
    bool oneShot = false; // plays to its end whatever note-off does
    int64_t group = 0;
    int64_t offBy = 0; // a region of this group starting silences this one
    SfzOffMode offMode = SfzOffMode::fast;
    int32_t polyphony = -1; // voices of this region's group; -1 = no limit
    int32_t notePolyphony = -1; // voices per key; -1 = no limit
    bool noteSelfmask = true;

    // Filter; cutoff below 0 means no filter.
    SfzFilterType filType = SfzFilterType::lowpass2Pole;
    float cutoff = -1.0f; // Hz
    float resonance = 0.0f; // dB
    float filVeltrack = 0.0f; // cents at velocity 127
    float filKeytrack = 0.0f; // cents per key away from filKeycenter
    uint8_t filKeycenter = 60;
    SfzEnvelope fileg;
    SfzEnvelope pitcheg;

    // The instrument's <curve> headers, shared by its regions; set only for
    // a region whose controllers name a curve (see sfzCurveAt).
    std::shared_ptr<const SfzCurves> curves;
};
} // namespace quenvar
