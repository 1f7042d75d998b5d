#include "VoiceEnvelope.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// 10^(dB / 20), or exactly 0 at and below the floor.
float decibelsToGain (double decibels, double floor) noexcept
{
    return decibels > floor ? (float) std::pow (10.0, decibels / 20.0) : 0.0f;
}

// The per-sample multiplier that takes a level down by the given ratio over
// the given number of seconds (at least one sample).
float exponentialFactor (double ratio, double seconds, double sampleRate) noexcept
{
    return (float) std::exp (std::log (ratio) / std::max (seconds * sampleRate, 1.0));
}
} // namespace

void VoiceEnvelope::start (const Region& region, double sampleRate, float attackScale, float releaseScale, int key, const EnvelopeChange& change) noexcept
{
    sustainLevel = decibelsToGain (-region.sustainAttenuation / 10.0, -200.0);
    if (change.sustainPercent != 0.0f)
        sustainLevel = std::clamp (sustainLevel + change.sustainPercent / 100.0f, 0.0f, 1.0f);

    const auto& synthesis = region.synthesis;
    const float keyHold = EnvelopeShape::keyScaled (region.hold, synthesis.keynumToVolEnvHold, key);
    const float keyDecay = EnvelopeShape::keyScaled (region.decay, synthesis.keynumToVolEnvDecay, key);

    const double delay = std::max (0.0f, region.delay + change.delay);
    const double attack = std::max (0.0f, region.attack + change.attack);
    const double hold = std::max (0.0f, keyHold + change.hold);
    const double decay = std::max (0.0f, keyDecay + change.decay);
    const float release = std::max (minimumRelease, region.release + change.release);

    delaySamplesLeft = (int64_t) (delay * sampleRate);
    holdSamplesLeft = (int64_t) (hold * sampleRate);

    // The attack rises from its start level to full over the attack time.
    attackStartLevel = std::clamp (change.startLevel, 0.0f, 1.0f);
    const double rise = 1.0 - attackStartLevel;
    attackBaseStep = attack > 0.0 ? (float) (std::max (rise, 1.0e-6) / std::max (attack * sampleRate, 1.0)) : 1.0f;
    setAttackScale (attackScale);

    // The region's decay time is how long a fall by 100 dB would take; the
    // stage itself ends at the sustain level.
    decayFactor = exponentialFactor (silence, decay, sampleRate);

    const float scaledRelease = releaseScale * release;
    releaseSeconds = scaledRelease > minimumReleaseSeconds ? scaledRelease : minimumReleaseSeconds;

    stage = delaySamplesLeft >= 1 ? EnvelopeStage::delay : EnvelopeStage::attack;
    level = stage == EnvelopeStage::attack ? attackStartLevel : 0.0f;
}

void VoiceEnvelope::setAttackScale (float attackScale) noexcept
{
    attackStep = attackBaseStep / std::max (attackScale, minimumAttackScale);
}

bool VoiceEnvelope::startRelease (double sampleRate) noexcept
{
    if (level < silence)
        return false;

    // From wherever the level is, down to silence in releaseSeconds.
    releaseFactor = exponentialFactor (silence / level, releaseSeconds, sampleRate);
    stage = EnvelopeStage::release;
    return true;
}

bool VoiceEnvelope::startFade (double seconds, double sampleRate) noexcept
{
    if (level <= 0.0f)
        return false;

    fadeStep = (float) (level / std::max (seconds * sampleRate, 1.0));
    stage = EnvelopeStage::fade;
    return true;
}

void VoiceEnvelope::reset() noexcept
{
    stage = EnvelopeStage::idle;
    level = 0.0f;
}
} // namespace quenvar
