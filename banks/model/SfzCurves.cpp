/*
 * Builds SFZ curve tables from curve header opcodes and reads controller positions through them,
 * falling back to built-in formulas. add maps a 256-entry slot table into a compact vector of
 * 128-value curves, and sfzCurveAt reaches a region's curves through find.
 */
#include "banks/model/SfzCurves.h"

#include "banks/sfz/SfzOpcodeList.h"
#include "banks/sfz/SfzOpcodes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quenvar
{
namespace
{
// The point number of an opcode named "vN" (N 0..127), or -1.
int pointNumber (std::string_view name)
{
    // Length 2..4 admits one to three digits after v; the final check drops numbers past 127.
    if (name.size() < 2 || name.size() > 4 || name[0] != 'v')
        return -1;
    int number = 0;
    for (const char c : name.substr (1))
    {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number < SfzCurves::numValues ? number : -1;
}

// Curve values are kept in a range no real curve leaves, so that what they
// scale stays finite.
constexpr double largestValue = 1000.0;

std::array<float, SfzCurves::numValues> curveOf (const SfzOpcodeList& header)
{
    std::array<bool, SfzCurves::numValues> given {};
    std::array<float, SfzCurves::numValues> values {};
    // Both ends default to 0 and 1 and count as given, so interpolation always has two anchors.
    values.back() = 1.0f;
    given.front() = given.back() = true;

    for (const auto& [name, value] : header)
    {
        const int point = pointNumber (name);
        if (point < 0)
            continue;
        // Clamped before narrowing to float, so v5=1e40 becomes 1000.
        values[(size_t) point] = sfz::toFloat (std::clamp (sfz::number (value), -largestValue, largestValue));
        given[(size_t) point] = true;
    }

    // Straight lines between the given points.
    size_t left = 0;
    // Example: v0=0 by default and v64=1 given, so point 32 gets 0 + 1*32/64 = 0.5.
    for (size_t right = 1; right < values.size(); ++right)
    {
        if (! given[right])
            continue;
        for (size_t i = left + 1; i < right; ++i)
            values[i] = values[left] + (values[right] - values[left]) * (float) (i - left) / (float) (right - left);
        left = right;
    }
    return values;
}

float builtInCurve (int index, int value) noexcept
{
    // Example: curve 1 at value 127 gives 1 and at 0 gives -1; unknown indexes return x.
    const float x = (float) value / 127.0f;
    switch (index)
    {
        case 1:
            return 2.0f * x - 1.0f;
        case 2:
            return 1.0f - x;
        case 3:
            return 1.0f - 2.0f * x;
        case 4:
            return x * x;
        case 5:
            return std::sqrt (x);
        case 6:
            return std::sqrt (1.0f - x);
        default:
            return x;
    }
}
} // namespace

std::array<int16_t, 256> SfzCurves::filledSlots()
{
    std::array<int16_t, 256> empty;
    empty.fill (-1);
    return empty;
}

void SfzCurves::add (const SfzOpcodeList& header)
{
    const auto* found = header.find ("curve_index");
    if (found == nullptr)
        return;
    const double index = sfz::number (*found);
    // The negated test also rejects NaN; a fractional index is truncated, so 2.7 fills slot 2.
    if (! (index >= 1.0 && index < (double) slots.size()))
        return;

    auto& slot = slots[(size_t) index];
    // A repeated index reuses its slot, so the later header replaces the earlier curve.
    if (slot < 0)
    {
        slot = (int16_t) curves.size();
        curves.emplace_back();
    }
    curves[(size_t) slot] = curveOf (header);
}

const std::array<float, SfzCurves::numValues>* SfzCurves::find (int index) const noexcept
{
    if (index < 0 || index >= (int) slots.size() || slots[(size_t) index] < 0)
        return nullptr;
    return &curves[(size_t) slots[(size_t) index]];
}

float sfzCurveAt (const SfzRegionExtras& extras, int index, int value) noexcept
{
    // Keeps any controller value inside the 128-entry table.
    value = std::clamp (value, 0, SfzCurves::numValues - 1);
    if (index == 0)
        return (float) value / 127.0f;
    // A region's own curve wins over a built-in of the same index.
    if (extras.curves != nullptr)
        if (const auto* curve = extras.curves->find (index))
            return (*curve)[(size_t) value];
    return builtInCurve (index, value);
}
} // namespace quenvar
