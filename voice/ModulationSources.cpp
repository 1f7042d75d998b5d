/*
 * Supplies controller values to modulation sources. When no controller array is attached, it falls
 * back to one shared table of a freshly reset channel.
 */
#include "ModulationSources.h"

#include <array>

namespace quenvar
{
namespace
{
std::array<uint8_t, 128> makeResetControllers()
{
    std::array<uint8_t, 128> values {};
    values[7] = 100; // channel volume
    values[10] = 64; // pan
    values[11] = 127; // expression
    return values;
}
} // namespace

const uint8_t* ModulationSources::resetControllers() noexcept
{
    static const auto values = makeResetControllers();
    return values.data();
}

int ModulationSources::controller (int number) const noexcept
{
    const uint8_t* values = controllers != nullptr ? controllers : resetControllers();
    // Masking to 7 bits keeps any controller number inside the 128-entry table.
    return values[number & 0x7f];
}
} // namespace quenvar
