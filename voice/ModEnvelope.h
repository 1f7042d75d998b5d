#pragma once

#include "banks/model/RegionSynthesis.h"

namespace quenvar
{
// The modulation envelope, advanced once per control block: delay at the
// start level (0 unless the shape gives one), a linear attack from there to
// 1, hold, then decay and release that fall linearly in
// the normalised level, as the standard has it for this envelope: a decay
// stage time is the time a fall over the whole range would take, so the
// decay to sustain level s lasts decay x (1 - s), and a release from level l
// lasts release x l.
class ModEnvelope
{
public:
    enum class Stage
    {
        delay,
        attack,
        hold,
        decay,
        sustain,
        release,
        finished,
    };

    // Starts a note: the hold and decay times are scaled for `key`.
    void start (const EnvelopeShape& shape, int key, double sampleRate) noexcept;

    // Enters the release stage from the current level.
    void release() noexcept;

    // The level for the coming block, then advances it by `numSamples`.
    float next (int numSamples) noexcept;

    float level() const noexcept { return value; }
    Stage stage() const noexcept { return current; }

private:
    void enter (Stage stage) noexcept;

    // Stage lengths in samples.
    double delaySamples = 0.0, attackSamples = 0.0, holdSamples = 0.0, decaySamples = 0.0, releaseSamples = 0.0;
    float sustainLevel = 1.0f;
    float startLevel = 0.0f;

    Stage current = Stage::finished;
    double elapsed = 0.0; // samples into the current stage
    float value = 0.0f;
    float releaseFrom = 0.0f;
};
} // namespace quenvar
