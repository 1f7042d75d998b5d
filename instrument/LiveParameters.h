#pragma once

#include "ParameterTable.h"

#include <array>
#include <atomic>

namespace quenvar
{
// Where the instrument reads its six parameters, as plain values, while it
// plays: a plug-in's host parameters or an offline renderer's own values.
// Gain and reverb are read at every block; the voices follow attack and
// transpose at every part of a block and take the release at note-on.
struct LiveParameters
{
    std::array<const std::atomic<float>*, numParameters> values {};

    const std::atomic<float>& operator[] (Parameter parameter) const noexcept { return *values[(size_t) parameter]; }
};
} // namespace quenvar
