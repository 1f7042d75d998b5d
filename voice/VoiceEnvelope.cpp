#include "VoiceEnvelope.h"

#include "ControlMath.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// 10^(dB / 20), or exactly 0 at and below the floor.
float decibelsToGain (double decibels, double floor) noexcept
{
    return decibels > floor ? (float) std::pow (10.0, std::min (decibels, ControlMath::largestGainDecibels) / 20.0) : 0.0f;
}

// The per-sample multiplier that takes a level down by the given ratio over
// the given number of seconds (at least one sample).
float exponentialFactor (double ratio, double seconds, double sampleRate) noexcept
{
    return (float) std::exp (std::log (ratio) / std::max (seconds * sampleRate, 1.0));
}

// Writes a ramp's levels from `level` on, a lane at a time: `at (from, k)`
// is the level k + 1 samples after `from`, the lane's start. Stops before
// the first level `ends` accepts (which `level` then holds) and returns how
// many it wrote; otherwise `level` follows the last written.
template <typename At, typename Ends>
int ramp (float& level, float* levels, int count, At at, Ends ends) noexcept
{
    constexpr int lane = VoiceEnvelope::lane;
    float next[lane];
    for (int done = 0; done < count;)
    {
        for (int k = 0; k < lane; ++k)
            next[k] = at (level, k);

        const int n = std::min (lane, count - done);
        // Every ramp is monotonic, so a whole lane whose last level does
        // not end the ramp has no level that does: it is copied at once.
        if (n == lane && ! ends (next[lane - 1]))
        {
            for (int k = 0; k < lane; ++k)
                levels[done + k] = next[k];
            level = next[lane - 1];
            done += lane;
            continue;
        }
        for (int k = 0; k < n; ++k)
        {
            if (ends (next[k]))
            {
                level = next[k];
                return done + k;
            }
            levels[done + k] = next[k];
        }
        level = next[n - 1];
        done += n;
    }
    return count;
}

// factor^1 .. factor^lane of the float factor, each rounded once.
VoiceEnvelope::Powers powersOf (float factor) noexcept
{
    VoiceEnvelope::Powers powers {};
    double power = 1.0;
    for (auto& p : powers)
    {
        power *= factor;
        p = (float) power;
    }
    return powers;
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
    decayPowers = powersOf (decayFactor);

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
    releasePowers = powersOf (releaseFactor);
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

int VoiceEnvelope::render (float* levels, int count) noexcept
{
    int done = 0;
    while (done < count)
    {
        float* const out = levels + done;
        const int wanted = count - done;
        switch (stage)
        {
            case EnvelopeStage::delay:
            case EnvelopeStage::hold:
            {
                // Flat until the stage's samples are used up; the delay's
                // last sample already sounds at the attack's start level.
                auto& left = stage == EnvelopeStage::delay ? delaySamplesLeft : holdSamplesLeft;
                const int n = (int) std::clamp<int64_t> (left, 1, wanted);
                if (stage == EnvelopeStage::delay)
                    level = 0.0f;
                std::fill (out, out + n, level);
                left -= n;
                if (left <= 0)
                {
                    if (stage == EnvelopeStage::delay)
                        out[n - 1] = level = attackStartLevel;
                    stage = stage == EnvelopeStage::delay ? EnvelopeStage::attack : EnvelopeStage::decay;
                }
                done += n;
                break;
            }
            case EnvelopeStage::attack:
                done += rise (out, wanted);
                break;
            case EnvelopeStage::decay:
                done += decline (out, wanted);
                break;
            case EnvelopeStage::sustain:
                if (! (sustainLevel > silence))
                    return done;
                level = sustainLevel;
                std::fill (out, out + wanted, level);
                return count;
            case EnvelopeStage::release:
                return done + release (out, wanted);
            case EnvelopeStage::fade:
                return done + fadeOut (out, wanted);
            case EnvelopeStage::idle:
                return done;
        }
    }
    return done;
}

// Up in a straight line until full level, where the hold or the decay takes
// over. Returns the samples written.
int VoiceEnvelope::rise (float* levels, int count) noexcept
{
    const float stepUp = attackStep;
    const int n = ramp (
        level, levels, count, [stepUp] (float from, int k)
        { return from + stepUp * (float) (k + 1); },
        [] (float x)
        { return x >= 1.0f; });
    if (n == count)
        return count;
    levels[n] = level = 1.0f;
    stage = holdSamplesLeft > 0 ? EnvelopeStage::hold : EnvelopeStage::decay;
    return n + 1;
}

// Down by the decay factor each sample until the sustain level, where the
// sustain takes over. Returns the samples written.
int VoiceEnvelope::decline (float* levels, int count) noexcept
{
    const auto& powers = decayPowers;
    const float floor = sustainLevel;
    const int n = ramp (
        level, levels, count, [&powers] (float from, int k)
        { return from * powers[(size_t) k]; },
        [floor] (float x)
        { return x <= floor; });
    if (n == count)
        return count;
    levels[n] = level = sustainLevel;
    stage = EnvelopeStage::sustain;
    return n + 1;
}

// Down by the release factor each sample. Returns the samples that sound:
// fewer than `count` once the level is inaudible.
int VoiceEnvelope::release (float* levels, int count) noexcept
{
    const auto& powers = releasePowers;
    return ramp (
        level, levels, count, [&powers] (float from, int k)
        { return from * powers[(size_t) k]; },
        [] (float x)
        { return ! (x > silence); });
}

// Down in a straight line to silence. Returns the samples that sound.
int VoiceEnvelope::fadeOut (float* levels, int count) noexcept
{
    const float stepDown = fadeStep;
    return ramp (
        level, levels, count, [stepDown] (float from, int k)
        { return from - stepDown * (float) (k + 1); },
        [] (float x)
        { return ! (x > 0.0f); });
}
} // namespace quenvar
