#pragma once

namespace quenvar
{
// How a voice reads between the frames of a recording played at another
// pitch than it was recorded at. Each step up costs more per voice-sample
// and leaves fainter images (copies of the recording's spectrum mirrored
// about its sample rate, heard as inharmonic whistles on bright high notes):
// - linear: two frames, the instrument's default and its cheapest;
// - cubic: four frames on a Catmull-Rom curve, as peers use by default;
// - sinc: sixteen frames weighted by a Kaiser-windowed sinc.
enum class Interpolation
{
    linear,
    cubic,
    sinc,
};
} // namespace quenvar
