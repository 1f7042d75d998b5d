#pragma once

#include "banks/model/SfzRegionExtras.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quenvar
{
// The reader's opcodes of one <curve> header.
class SfzOpcodeList;

// The curves of one SFZ instrument's <curve> headers: 128 values each, one
// per controller value, that a "*_curveccN" opcode names by index to shape
// how its controller moves its target. Built while the file is read; the
// voices then only look values up.
class SfzCurves
{
public:
    static constexpr int numValues = 128;

    // Takes one <curve> header's opcodes: curve_index (1..255) and the
    // points vN (N 0..127), joined by straight lines, with 0 at v0 and 1 at
    // v127 unless given. A header without a usable index is left out, and so
    // is index 0: it stays the straight line every controller has by default.
    void add (const SfzOpcodeList& header);

    bool empty() const noexcept { return curves.empty(); }

    // The curve of that index, or null when no header gave it.
    const std::array<float, numValues>* find (int index) const noexcept;

private:
    std::array<int16_t, 256> slots = filledSlots();
    std::vector<std::array<float, numValues>> curves;

    static std::array<int16_t, 256> filledSlots();
};

// A controller's position (0..127) through curve `index` for a region: the
// straight line value / 127 for index 0 and for an index nobody defines,
// the instrument's own curve where it gives one, else the built-in curves
// 1 (-1..1), 2 (1..0), 3 (1..-1), 4 (squared), 5 (square root) and
// 6 (square root of the fall from 1).
float sfzCurveAt (const SfzRegionExtras& extras, int index, int value) noexcept;
} // namespace quenvar
