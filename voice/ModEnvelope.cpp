/*
 * Runs the modulation envelope as a stage machine that advances in whole blocks. start turns the
 * shape's times into fractional sample counts and enters delay. release jumps to the release stage
 * from the level reached so far. next walks through as many stages as the block's samples cover.
 * The level a block returns is the one before the advance, so a stage change shows one block
 * later.
 */
#include "ModEnvelope.h"

#include <algorithm>

namespace quenvar
{
void ModEnvelope::start (const EnvelopeShape& shape, int key, double sampleRate) noexcept
{
    // Shape times multiplied by the rate become fractional sample counts.
    delaySamples = shape.delay * sampleRate;
    attackSamples = shape.attack * sampleRate;
    holdSamples = EnvelopeShape::keyScaled (shape.hold, shape.keynumToHold, key) * sampleRate;
    decaySamples = EnvelopeShape::keyScaled (shape.decay, shape.keynumToDecay, key) * sampleRate;
    releaseSamples = shape.release * sampleRate;
    sustainLevel = std::clamp (shape.sustainLevel, 0.0f, 1.0f);
    startLevel = std::clamp (shape.startLevel, 0.0f, 1.0f);
    value = startLevel;
    enter (Stage::delay);
}

void ModEnvelope::release() noexcept
{
    // A second release, or one after the end, leaves the running release alone instead of
    // restarting it from a lower level.
    if (current == Stage::finished || current == Stage::release)
        return;
    releaseFrom = value;
    enter (Stage::release);
}

void ModEnvelope::enter (Stage stage) noexcept
{
    current = stage;
    elapsed = 0.0;
}

float ModEnvelope::next (int numSamples) noexcept
{
    // The level is captured before advancing, so a note's first block returns startLevel even when
    // delay and attack are zero.
    const float out = value;
    double remaining = numSamples;

    // A block may cross several short stages.
    while (remaining > 0.0 && current != Stage::finished && current != Stage::sustain)
    {
        double length = 0.0;
        switch (current)
        {
            case Stage::delay:
                length = delaySamples;
                break;
            case Stage::attack:
                length = attackSamples;
                break;
            case Stage::hold:
                length = holdSamples;
                break;
            case Stage::decay:
                // Decay time is a fall over the whole range: with sustain 0.25 and decaySamples
                // 1000 the stage lasts 750 samples.
                length = decaySamples * (1.0 - sustainLevel);
                break;
            case Stage::release:
                // A release from level 0.5 with releaseSamples 2000 likewise lasts 1000 samples.
                length = releaseSamples * releaseFrom;
                break;
            default:
                break;
        }

        // A zero-length stage gives a step of 0, and an overrun one a negative step; clamping
        // keeps elapsed and remaining from moving backwards, and done then treats the stage as
        // complete.
        const double step = std::min (remaining, length - elapsed);
        elapsed += std::max (step, 0.0);
        remaining -= std::max (step, 0.0);
        const double done = length > 0.0 ? std::min (elapsed / length, 1.0) : 1.0;

        switch (current)
        {
            case Stage::delay:
                value = startLevel;
                break;
            case Stage::attack:
                value = (float) (startLevel + done * (1.0 - startLevel));
                break;
            case Stage::hold:
                value = 1.0f;
                break;
            case Stage::decay:
                value = (float) (1.0 - done * (1.0 - sustainLevel));
                break;
            case Stage::release:
                value = (float) (releaseFrom * (1.0 - done));
                break;
            default:
                break;
        }

        // An unfinished stage means the step took all of remaining, so the block is used up.
        if (done < 1.0)
            break;

        switch (current)
        {
            case Stage::delay:
                enter (Stage::attack);
                break;
            case Stage::attack:
                enter (Stage::hold);
                break;
            case Stage::hold:
                enter (Stage::decay);
                break;
            case Stage::decay:
                value = sustainLevel;
                enter (Stage::sustain);
                break;
            case Stage::release:
                value = 0.0f;
                enter (Stage::finished);
                break;
            default:
                break;
        }
    }

    return out;
}
} // namespace quenvar
