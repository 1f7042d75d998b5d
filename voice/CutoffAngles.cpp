#include "CutoffAngles.h"

#include <array>
#include <cmath>

namespace quenvar
{
namespace
{
constexpr double highestAngle = 6.283185307179586 * 0.45;
// Rows up to the highest angle, and one past it for a fraction of a row.
constexpr int rowCount = (int) ((1.5 - CutoffAngles::lowestLog2) * CutoffAngles::rowsPerOctave) + 2;
} // namespace

const double CutoffAngles::highestLog2 = std::log2 (highestAngle);

const CutoffAngles::Row* const CutoffAngles::table = []
{
    static std::array<Row, rowCount> rows;
    for (int k = 0; k < rowCount; ++k)
    {
        const double angle = std::exp2 (lowestLog2 + (double) k / rowsPerOctave);
        rows[(size_t) k] = { angle, std::sin (angle), std::cos (angle) };
    }
    return rows.data();
}();
} // namespace quenvar
