/*
 * Turns modulator source words into values and sums each modulator's contribution per generator. A
 * source word's low 7 bits pick a controller or a general source. Bit 0x80 selects the controller
 * table, 0x100 reverses direction and 0x200 makes the source bipolar. The bits from 10 up give the
 * curve type. normalised, shape and sourceValue apply these in that order, and contribution
 * multiplies amount, primary source and amount source. rawValue mirrors normalised in integers, so
 * a caller can tell when an input really changed.
 */
#include "voice/ModulatorEvaluator.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
enum CurveType
{
    linear = 0,
    concaveCurve = 1,
    convexCurve = 2,
    switchCurve = 3,
};

enum GeneralController
{
    noController = 0,
    noteOnVelocity = 2,
    noteOnKey = 3,
    polyPressure = 10,
    channelPressure = 13,
    pitchWheel = 14,
    pitchWheelSensitivity = 16,
};

constexpr int absoluteValueTransform = 2;

// The raw value of a source's controller, normalised to 0..1 the way
// FluidSynth does: 7-bit values over 128, the pitch wheel over 16384.
float normalised (uint16_t source, const ModulatorInputs& s) noexcept
{
    const int index = source & 0x7f;

    if ((source & 0x80) != 0)
        return (float) s.controller (index) / 128.0f;

    switch (index)
    {
        case noteOnVelocity:
            return (float) s.velocity / 128.0f;
        case noteOnKey:
            return (float) s.key / 128.0f;
        case polyPressure:
            return (float) s.polyPressure / 128.0f;
        case channelPressure:
            return (float) s.channelPressure / 128.0f;
        case pitchWheel:
            // Over 16384 the wheel's centre, 8192, gives exactly 0.5, the point a bipolar source
            // maps to 0.
            return (float) s.pitchWheel / 16384.0f;
        case pitchWheelSensitivity:
            return s.pitchWheelSensitivity / 128.0f;
        default:
            return 1.0f; // "no controller" counts as full
    }
}

float shape (int type, float x) noexcept
{
    switch (type)
    {
        case concaveCurve:
            return ModulatorEvaluator::concave (x);
        case convexCurve:
            return ModulatorEvaluator::convex (x);
        default:
            return x;
    }
}

// Only the low byte counts, so a "no controller" source with direction, polarity or curve bits set
// still reads as none.
bool isNoController (uint16_t source) noexcept
{
    return (source & 0xff) == noController;
}
} // namespace

bool ModulatorEvaluator::readsChannel (uint16_t source) noexcept
{
    if ((source & 0x80) != 0)
        return true;
    switch (source & 0x7f)
    {
        case polyPressure:
        case channelPressure:
        case pitchWheel:
        case pitchWheelSensitivity:
            return true;
        default:
            return false;
    }
}

int ModulatorEvaluator::rawValue (uint16_t source, const ModulatorInputs& s) noexcept
{
    const int index = source & 0x7f;
    if ((source & 0x80) != 0)
        return s.controller (index);
    switch (index)
    {
        case noteOnVelocity:
            return s.velocity;
        case noteOnKey:
            return s.key;
        case polyPressure:
            return s.polyPressure;
        case channelPressure:
            return s.channelPressure;
        case pitchWheel:
            return s.pitchWheel;
        case pitchWheelSensitivity:
            // The sensitivity is held in semitones; rounding its cents to an integer lets a
            // one-cent change count as a change.
            return (int) std::lround (s.pitchWheelSensitivity * 100.0f);
        default:
            return 0;
    }
}

float ModulatorEvaluator::concave (float x) noexcept
{
    // -20/96 log10((1 - x)^2): times 960 cB, a square law in amplitude, the
    // curve the standard draws and FluidSynth tabulates.
    if (x >= 1.0f)
        return 1.0f;
    // Example: x = 0.9 gives -(5/12) log10 0.1 = 0.417. Near x = 1 the logarithm grows without
    // bound, and the clamp holds the result at 1.
    return std::clamp (-(5.0f / 12.0f) * std::log10 (1.0f - x), 0.0f, 1.0f);
}

float ModulatorEvaluator::convex (float x) noexcept
{
    // Convex is concave mirrored through the centre: convex (0.1) = 1 - concave (0.9) = 0.583.
    return 1.0f - concave (1.0f - x);
}

float ModulatorEvaluator::sourceValue (uint16_t source, const ModulatorInputs& sources) noexcept
{
    const float x = normalised (source, sources);
    const int type = source >> 10;
    const bool falling = (source & 0x100) != 0;
    const bool bipolar = (source & 0x200) != 0;

    // A switch turns at the controller's half-way point whichever way it runs.
    if (type == switchCurve)
        return (x >= 0.5f) != falling ? 1.0f : (bipolar ? -1.0f : 0.0f);

    if (! bipolar)
        return shape (type, falling ? 1.0f - x : x);

    // Bipolar: the curve runs outwards from the centre in both directions.

    const float centred = falling ? 1.0f - 2.0f * x : 2.0f * x - 1.0f;
    const float magnitude = shape (type, std::abs (centred));
    return centred < 0.0f ? -magnitude : magnitude;
}

float ModulatorEvaluator::contribution (const Modulator& m, const ModulatorInputs& sources) noexcept
{
    // A modulator without a primary source adds nothing, as in FluidSynth.
    if (isNoController (m.source))
        return 0.0f;

    const float primary = sourceValue (m.source, sources);
    const float secondary = isNoController (m.amountSource) ? 1.0f : sourceValue (m.amountSource, sources);
    const float value = (float) m.amount * primary * secondary;
    // The absolute value is taken after amount and both sources multiply, so a negative amount
    // also ends up positive.
    return m.transform == absoluteValueTransform ? std::abs (value) : value;
}

void ModulatorEvaluator::evaluate (const ModulatorRun& modulators, const ModulatorInputs& sources) noexcept
{
    // Sums are cleared on every call, so each evaluation holds only the run passed in;
    // destinations at or past the generator count are skipped.
    sums.fill (0.0f);
    for (const auto& m : modulators)
        if (m.destination < sf2::numGenerators)
            sums[m.destination] += contribution (m, sources);
}
} // namespace quenvar
