#pragma once

namespace quenvar
{
// A voice's controller gain, moved to each new target in a straight line
// over a few milliseconds so that a controller's steps (128 of them, each
// arriving at a block boundary) are not heard as zipper noise. Plain
// numbers only: nothing is allocated, and a step is one add.
class GainRamp
{
public:
    static constexpr double defaultRampSeconds = 0.005;

    // The ramp length at this output rate; at least one sample.
    void prepare (double sampleRate, double rampSeconds = defaultRampSeconds) noexcept;

    // Jumps to a gain at once: at note-on, before anything is heard.
    void reset (float gain) noexcept;

    // Heads for a new gain from wherever the ramp is now, reaching it after
    // the ramp length. The same target again changes nothing.
    void setTarget (float gain) noexcept;

    // The gain for the next sample.
    inline float next() noexcept
    {
        if (samplesLeft <= 0)
            return current;
        current = --samplesLeft == 0 ? target : current + increment;
        return current;
    }

    // Multiplies gains[0..count) by the ramp's next `count` values, the
    // ones next() would give, without a branch per sample.
    void applyTo (float* gains, int count) noexcept;

    bool isRamping() const noexcept { return samplesLeft > 0; }

    // Where the ramp is heading (where it is, once it stands still).
    float getTarget() const noexcept { return target; }

private:
    int rampSamples = 1;
    int samplesLeft = 0;
    float current = 1.0f;
    float target = 1.0f;
    float increment = 0.0f;
};
} // namespace quenvar
