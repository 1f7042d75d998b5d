/*
 * Holds each parameter's value in an atomic that starts at startingValue and is stored through
 * valueOnceSetTo on set; live hands out pointers into that same array, so a reader sees every
 * later store.
 */
#include "ParameterValues.h"

#include "ParameterRange.h"

namespace quenvar
{
ParameterValues::ParameterValues()
{
    for (size_t i = 0; i < numParameters; ++i)
        values[i].store (startingValue ((Parameter) i));
}

void ParameterValues::set (Parameter parameter, float plainValue)
{
    values[(size_t) parameter].store (valueOnceSetTo (parameter, plainValue));
}

LiveParameters ParameterValues::live() const noexcept
{
    LiveParameters live;
    for (size_t i = 0; i < numParameters; ++i)
        live.values[i] = &values[i];
    return live;
}
} // namespace quenvar
