#include "ControllerCurves.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
constexpr float fullCurveCentibels = 960.0f;
constexpr float largestAttenuation = 1440.0f;

int clamp7 (int value) noexcept
{
    return std::clamp (value, 0, 127);
}
} // namespace

// The concave curve at x is -(200 x 2 / 960) x log10 (1 - x) for x below 1
// and 1 at the end: FluidSynth's table, drawn after the figures of the
// SoundFont 2.01 format document.
float controllerAttenuationCentibels (int value) noexcept
{
    value = clamp7 (value);
    if (value == 0)
        return fullCurveCentibels;
    return -400.0f * std::log10 ((float) value / 127.0f);
}

float volumeExpressionGain (int volume, int expression) noexcept
{
    const auto centibels = std::min (largestAttenuation,
                                     controllerAttenuationCentibels (volume) + controllerAttenuationCentibels (expression));
    return std::pow (10.0f, -centibels / 200.0f);
}

float controllerPanPosition (int value) noexcept
{
    return (float) std::max (0, clamp7 (value) - 1) / 63.0f - 1.0f;
}

float modulationVibratoCents (int value) noexcept
{
    return 50.0f * (float) clamp7 (value) / 127.0f;
}

double pitchOffsetCents (int wheel, int bendRangeCents, double fineTuningCents, int coarseTuningSemitones) noexcept
{
    const double bend = (std::clamp (wheel, 0, 16383) - 8192) / 8192.0 * bendRangeCents;
    return bend + fineTuningCents + 100.0 * coarseTuningSemitones;
}
} // namespace quenvar
