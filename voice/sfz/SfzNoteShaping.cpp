/*
 * Turns an SFZ region's opcodes into the values a voice needs as a note starts: velocity and level
 * gains, a pitch offset, a start frame, a delay, envelope changes, one-shot play and loop passes.
 * shapeSfzNote reads the note input and one set of random draws, taken once per note by
 * SfzNoteDraws::draw, and fills each field through the helpers here. A field it leaves at its
 * default leaves the region's own playback unchanged.
 */
#include "voice/sfz/SfzNoteShaping.h"

#include "voice/ControlMath.h"
#include "voice/RegionChoice.h"
#include "banks/model/SfzCurves.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
float decibelsToGain (float decibels) noexcept
{
    // Only the top is capped, so a large keytrack or random boost cannot grow without limit, while
    // quiet levels pass through.
    return std::pow (10.0f, std::min (decibels, (float) ControlMath::largestGainDecibels) / 20.0f);
}

// Walks the points in stored order, so it relies on them being sorted by velocity. With a single
// point (64, 0.5), velocity 32 gives 0.25 and velocity 96 gives 0.5 + (32/63) × 0.5 ≈ 0.754.
float curveAt (const std::vector<std::pair<uint8_t, float>>& points, int velocity) noexcept
{
    // Implied ends: silence at 0 and full level at 127, unless given.
    int loV = 0;
    float loG = 0.0f;
    for (const auto& [v, g] : points)
    {
        if (v == velocity)
            return g;
        if (v > velocity)
        {
            const float t = (float) (velocity - loV) / (float) (v - loV);
            return loG + t * (g - loG);
        }
        loV = v;
        loG = g;
    }
    // A last point at 127 or above is the end itself, which also avoids dividing by zero below.
    if (loV >= 127)
        return loG;
    const float t = (float) (velocity - loV) / (float) (127 - loV);
    return loG + t * (1.0f - loG);
}

float shaped (float linear, SfzCrossfadeCurve curve) noexcept
{
    const float x = std::clamp (linear, 0.0f, 1.0f);
    // The square root gives an equal-power fade, since sqrt(x)² + sqrt(1 − x)² = 1. For example, x
    // = 0.25 becomes 0.5.
    return curve == SfzCrossfadeCurve::power ? std::sqrt (x) : x;
}

float fadeIn (const SfzFade& fade, SfzCrossfadeCurve curve, int position) noexcept
{
    if (position >= fade.hi)
        return 1.0f;
    // An empty or inverted range acts as a step at lo. With lo 20 and hi 40, position 30 gives 0.5
    // on the linear curve.
    if (position < fade.lo || fade.hi <= fade.lo)
        return position < fade.lo ? 0.0f : 1.0f;
    return shaped ((float) (position - fade.lo) / (float) (fade.hi - fade.lo), curve);
}

float fadeOut (const SfzFade& fade, SfzCrossfadeCurve curve, int position) noexcept
{
    // The mirror of fadeIn: full up to lo and silent above hi. With lo 100 and hi 120, position
    // 110 gives 0.5.
    if (position <= fade.lo)
        return 1.0f;
    if (position > fade.hi || fade.hi <= fade.lo)
        return position > fade.hi ? 0.0f : 1.0f;
    return shaped ((float) (fade.hi - position) / (float) (fade.hi - fade.lo), curve);
}

// ampeg_*ccN amounts at the channel's controller values, added to the
// velocity's own changes.
void addControllerAmounts (const Region& region, const ChannelState* channel, EnvelopeChange& change) noexcept
{
    using Target = RegionControllers::ControllerTarget;
    const auto& controllers = region.controllers();
    for (int i = 0; i < controllers.numControllerAmounts; ++i)
    {
        const auto& a = controllers.controllerAmounts[(size_t) i];
        // Without a channel, every controller reads as 0.
        const int value = channel != nullptr ? regionControllerValue (region, *channel, a.controller) : 0;
        const float scaled = a.amount * sfzCurveAt (region.sfz(), a.curve, value);
        switch (a.target)
        {
            case Target::delaySeconds:
                change.delay += scaled;
                break;
            case Target::attackSeconds:
                change.attack += scaled;
                break;
            case Target::holdSeconds:
                change.hold += scaled;
                break;
            case Target::decaySeconds:
                change.decay += scaled;
                break;
            case Target::releaseSeconds:
                change.release += scaled;
                break;
            case Target::sustainPercent:
                change.sustainPercent += scaled;
                break;
            default:
                break; // level, pan and tune follow the channel while the note sounds
        }
    }
}

EnvelopeChange envelopeChange (const Region& region, const SfzNoteInput& note) noexcept
{
    const auto& extras = region.sfz();
    // The vel2 amounts scale linearly, reaching their full value at velocity 127 and vanishing at
    // 0.
    const float v = (float) note.velocity / 127.0f;
    EnvelopeChange change;
    change.delay = extras.ampegVel2Delay * v;
    change.attack = extras.ampegVel2Attack * v;
    change.hold = extras.ampegVel2Hold * v;
    change.decay = extras.ampegVel2Decay * v;
    change.release = extras.ampegVel2Release * v;
    change.sustainPercent = extras.ampegVel2Sustain * v;
    // ampeg_start is a percentage, so 100 becomes a start level of 1.
    change.startLevel = extras.ampegStart / 100.0f;
    addControllerAmounts (region, note.channel, change);
    return change;
}

float levelGain (const Region& region, const SfzNoteInput& note, const SfzNoteDraws& draws) noexcept
{
    const auto& extras = region.sfz();
    // Decibels per key away from the keycenter: 0.5 dB per key at key 72 with center 60 gives +6
    // dB.
    float decibels = extras.ampKeytrack * (float) (note.key - extras.ampKeycenter);
    if (extras.ampRandom > 0.0f)
        decibels += extras.ampRandom * draws.level;
    if (note.releaseTrigger)
        decibels -= extras.rtDecay * (float) note.secondsHeld;

    return decibelsToGain (decibels) * sfzCrossfadeGain (extras.xfInVel, extras.xfOutVel, extras.xfVelcurve, note.velocity)
           * sfzCrossfadeGain (extras.xfInKey, extras.xfOutKey, extras.xfKeycurve, note.key);
}
} // namespace

float sfzVelocityGain (const SfzRegionExtras& extras, int velocity) noexcept
{
    velocity = std::clamp (velocity, 0, 127);
    const float v = (float) velocity / 127.0f;
    const float curve = extras.ampVelcurve.empty() ? v * v : curveAt (extras.ampVelcurve, velocity);
    const float track = extras.ampVeltrack / 100.0f;
    // With velocity 64 and no points, the curve is about 0.254. A veltrack of 100 % gives 0.254,
    // 50 % gives about 0.627, and −100 % gives about 0.746, so softer notes play louder.
    return track >= 0.0f ? 1.0f - track * (1.0f - curve) : 1.0f + track * curve;
}

float sfzCrossfadeGain (const SfzFade& in, const SfzFade& out, SfzCrossfadeCurve curve, int position) noexcept
{
    return fadeIn (in, curve, position) * fadeOut (out, curve, position);
}

SfzNoteDraws SfzNoteDraws::draw (SfzPlayState& state) noexcept
{
    SfzNoteDraws draws;
    // Draws are taken in this fixed order, so the same play state always gives each field the same
    // value.
    draws.level = state.nextRandom();
    draws.pitch = state.nextRandom();
    draws.offset = state.nextRandom();
    draws.delay = state.nextRandom();
    return draws;
}

SfzNoteStart shapeSfzNote (const Region& region, const SfzNoteInput& note, const SfzNoteDraws& draws) noexcept
{
    const auto& extras = region.sfz();
    SfzNoteStart start;
    // Left at −1, so the player's own curve applies unless the region sets amp_veltrack or a curve
    // point.
    if (extras.ampVeltrackGiven || ! extras.ampVelcurve.empty())
        start.velocityGain = sfzVelocityGain (extras, note.velocity);
    start.gain = levelGain (region, note, draws);

    if (extras.pitchRandom > 0.0f)
        start.cents = (double) extras.pitchRandom * (2.0 * draws.pitch - 1.0);
    if (extras.offsetRandom > 0)
        start.startFrame = std::min<int64_t> ((int64_t) (draws.offset * (float) (extras.offsetRandom + 1)),
                                              std::max (0, region.length - 1));

    double delaySeconds = extras.delay;
    if (extras.delayRandom > 0.0f)
        delaySeconds += extras.delayRandom * draws.delay;
    // Truncated to whole samples: 0.01 s at 48000 Hz gives 480 samples.
    start.delaySamples = (int64_t) (delaySeconds * note.sampleRate);

    start.envelope = envelopeChange (region, note);
    // A release trigger has no key left to lift: unless it loops, it plays to its end.
    start.oneShot = extras.oneShot || (note.releaseTrigger && (region.loopMode & 1) == 0);
    // Only a continuous loop with a count above 1 sets passes; otherwise the loop mode alone
    // decides.
    if (extras.count > 1 && region.loopMode == (uint8_t) LoopMode::continuous)
        start.passes = extras.count;
    return start;
}
} // namespace quenvar
