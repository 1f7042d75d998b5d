#pragma once

#include "banks/model/RegionSynthesis.h"
#include "banks/sf2/Sf2Numbers.h"
#include "voice/ModulatorInputs.h"

#include <array>
#include <cstddef>

namespace quenvar
{
// Evaluates a region's modulators against the current sources, once per
// control block: each modulator's amount times its source and its amount
// source, transformed, summed per destination generator in that
// generator's own units (cents, centibels, 0.1 %).
class ModulatorEvaluator
{
public:
    void evaluate (const ModulatorRun& modulators, const ModulatorInputs& sources) noexcept;

    // The summed contribution to one generator; 0 for one nothing drives.
    float offset (int generator) const noexcept { return sums[(std::size_t) generator]; }

    // One modulator's contribution.
    static float contribution (const Modulator& modulator, const ModulatorInputs& sources) noexcept;

    // A source as the standard maps it: the controller's value normalised to
    // 0..1, shaped by the curve type (linear, concave, convex, switch) with
    // its direction and polarity, giving 0..1 (unipolar) or -1..1 (bipolar).
    static float sourceValue (uint16_t source, const ModulatorInputs& sources) noexcept;

    // Whether a source reads the channel (a controller, the wheel, its
    // sensitivity, a pressure) and so may change while a note sounds; key,
    // velocity and "no controller" are fixed at note-on.
    static bool readsChannel (uint16_t source) noexcept;

    // The raw value a source reads now (a controller's 7 bits, the wheel's
    // 14, the sensitivity in cents): equal raw values give equal source
    // values, so a voice re-evaluates a modulator only when one changed.
    static int rawValue (uint16_t source, const ModulatorInputs& sources) noexcept;

    // The curves on 0..1, rising.
    static float concave (float x) noexcept;
    static float convex (float x) noexcept;

private:
    std::array<float, sf2::numGenerators> sums {};
};
} // namespace quenvar
