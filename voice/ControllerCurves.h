#pragma once

namespace quenvar
{
// How a channel's controllers act on a note, as the SoundFont default
// modulators define it and peers (FluidSynth) apply it to every bank. Pure
// functions of 7-bit controller values, cheap enough for once per block.

// The attenuation in centibels that volume (CC7) or expression (CC11) at
// this value adds: 960 cB times the concave curve of (127 - value) / 127,
// i.e. -400 x log10 (value / 127), so 127 adds nothing, 64 about 11.9 dB,
// and 0 the curve's full 96 dB.
float controllerAttenuationCentibels (int value) noexcept;

// The linear gain of volume and expression together: their attenuations
// add, and the sum is limited to 1440 cB as the SoundFont format limits
// every attenuation.
float volumeExpressionGain (int volume, int expression) noexcept;

// Pan (CC10) as a position from -1 (left) to +1 (right): 0 and 1 are hard
// left, 64 the centre, 127 hard right.
float controllerPanPosition (int value) noexcept;

// The vibrato depth in cents the mod wheel (CC1) adds where a bank gives a
// vibrato: up to 50 cents at the top.
float modulationVibratoCents (int value) noexcept;

// A note's pitch offset in cents from the wheel (0..16383, centre 8192) over
// the bend range in cents, plus fine tuning (cents) and coarse tuning
// (semitones).
double pitchOffsetCents (int wheel, int bendRangeCents, double fineTuningCents, int coarseTuningSemitones) noexcept;
} // namespace quenvar
