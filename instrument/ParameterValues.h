#pragma once

#include "LiveParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace quenvar
{
// The six parameters' values for an instrument played without a host (an
// offline render): they start where a host's would and move the way a
// host's do.
class ParameterValues
{
public:
    ParameterValues();

    // As a host setting the parameter to this plain value (valueOnceSetTo).
    void set (Parameter parameter, float plainValue);

    float get (Parameter parameter) const noexcept { return values[(size_t) parameter].load(); }

    // Where an instrument reads them; valid while this object lives.
    LiveParameters live() const noexcept;

private:
    std::array<std::atomic<float>, numParameters> values;

    JUCE_DECLARE_NON_COPYABLE (ParameterValues)
};
} // namespace quenvar
