#pragma once

#include "voice/ModulatorInputs.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quenvar::test
{
// Modulation sources over a channel whose controllers are as after a reset;
// a test sets the ones it needs.
struct ResetChannel
{
    std::array<uint8_t, 128> controllers {};
    ModulatorInputs sources;

    ResetChannel()
    {
        std::copy_n (ModulatorInputs::resetControllers(), 128, controllers.begin());
        sources.controllers = controllers.data();
    }
};
} // namespace quenvar::test
