#pragma once

#include "banks/model/Region.h"

#include <array>
#include <cstdint>

namespace quenvar
{
enum class EnvelopeStage : uint8_t
{
    idle = 0,
    delay = 1,
    attack = 2,
    hold = 3,
    decay = 4,
    sustain = 5,
    release = 6,
    fade = 7, // a short linear fade to silence, for a voice taken for a new note
};

// What one note changes in its region's stages (SFZ velocity and controller
// amounts): seconds added to each time, percent added to the sustain level,
// and the level the attack starts from (0..1).
struct EnvelopeChange
{
    float delay = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float release = 0.0f;
    float sustainPercent = 0.0f;
    float startLevel = 0.0f;
};

// The amplitude envelope of one voice: delay, linear attack, hold,
// exponential decay to the sustain level, exponential release. Everything
// that costs a logarithm or a power is worked out at note-on or note-off, so
// a step is a multiply or an add.
struct VoiceEnvelope
{
    // Below this level a voice is inaudible and ends.
    static constexpr float silence = 1.0e-5f;
    // The attack knob never shortens an attack by more than this factor.
    static constexpr float minimumAttackScale = 0.05f;
    // The release knob never shortens a release below this many seconds.
    static constexpr float minimumReleaseSeconds = 0.005f;

    // Prepares the stages for a note of this region at the given output rate
    // (already at least 1), with the knobs' current scales. Hold and decay
    // follow the key by the region's key scaling (none at key 60); the
    // change adds a note's own amounts (an SFZ region's velocity and
    // controller opcodes) to the region's stages.
    void start (const Region& region, double sampleRate, float attackScale, float releaseScale, int key = 60, const EnvelopeChange& change = {}) noexcept;

    // Follows the attack knob while the note sounds.
    void setAttackScale (float attackScale) noexcept;

    // Starts the release from the level reached. Returns false when the level
    // is already inaudible: the voice should end at once.
    bool startRelease (double sampleRate) noexcept;

    // Starts a linear fall from the level reached to silence over the given
    // seconds (at least one sample). Returns false when the level is already
    // silent: the voice should end at once.
    bool startFade (double seconds, double sampleRate) noexcept;

    void reset() noexcept;

    // Writes the levels of the next `count` samples, each the level step()
    // would reach for it, and returns how many samples sound: fewer than
    // `count` only when the voice became silent for good on the way. The
    // ramps are worked out a lane of samples at a time from the level at
    // the lane's start, so no sample waits on the one before it and the
    // loop vectorises; only delay and hold go sample by sample.
    int render (float* levels, int count) noexcept;

    // Whether the level stands still (the sustain stage, audible): the next
    // samples all sound at `level`.
    bool isSteady() const noexcept { return stage == EnvelopeStage::sustain && sustainLevel > silence; }

    // Advances one sample. Returns false when the voice has become silent for
    // good (sustain or release below the silence threshold).
    inline bool step() noexcept
    {
        switch (stage)
        {
            case EnvelopeStage::delay:
                level = 0.0f;
                if (--delaySamplesLeft <= 0)
                {
                    stage = EnvelopeStage::attack;
                    level = attackStartLevel;
                }
                return true;

            case EnvelopeStage::attack:
                level += attackStep;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = holdSamplesLeft > 0 ? EnvelopeStage::hold : EnvelopeStage::decay;
                }
                return true;

            case EnvelopeStage::hold:
                if (--holdSamplesLeft <= 0)
                    stage = EnvelopeStage::decay;
                return true;

            case EnvelopeStage::decay:
                level *= decayFactor;
                if (level <= sustainLevel)
                {
                    level = sustainLevel;
                    stage = EnvelopeStage::sustain;
                }
                return true;

            case EnvelopeStage::sustain:
                level = sustainLevel;
                return sustainLevel > silence;

            case EnvelopeStage::release:
                level *= releaseFactor;
                return level > silence;

            case EnvelopeStage::fade:
                level -= fadeStep;
                return level > 0.0f;

            case EnvelopeStage::idle:
                break;
        }
        return false;
    }

    EnvelopeStage stage = EnvelopeStage::idle;
    float level = 0.0f;
    float sustainLevel = 1.0f;
    float attackStartLevel = 0.0f;
    float attackStep = 1.0f;
    float attackBaseStep = 1.0f;
    float decayFactor = 1.0f;
    float releaseFactor = 0.0f;
    float fadeStep = 0.0f;
    float releaseSeconds = 0.015f;
    int64_t delaySamplesLeft = 0;
    int64_t holdSamplesLeft = 0;

    // Samples worked out together in render().
    static constexpr int lane = 8;
    // decayFactor and releaseFactor to the powers 1..lane.
    using Powers = std::array<float, lane>;
    Powers decayPowers {}, releasePowers {};

private:
    int rise (float* levels, int count) noexcept;
    int decline (float* levels, int count) noexcept;
    int release (float* levels, int count) noexcept;
    int fadeOut (float* levels, int count) noexcept;
};
} // namespace quenvar
