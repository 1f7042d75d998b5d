#pragma once

namespace quenvar
{
// A note's portamento: its pitch starts some cents away (where the note it
// glides from sounded) and moves in a straight line, in cents, onto its own
// pitch over the portamento time, whatever the interval, as FluidSynth and
// the General MIDI instruments it follows glide. Stepped once per control
// block, as the voice's other pitch moves are.
class PortamentoGlide
{
public:
    // Starts `cents` away (negative: below), arriving after `samples`
    // output samples. Nothing when either is 0.
    void start (double cents, double samples) noexcept;

    void stop() noexcept { remaining = 0.0; }

    bool isGliding() const noexcept { return remaining != 0.0; }

    // The pitch factor over the next `numSamples` (the offset where they
    // begin), then moves on by them.
    double next (int numSamples) noexcept;

private:
    double remaining = 0.0; // cents still to go
    double centsPerSample = 0.0;
};
} // namespace quenvar
