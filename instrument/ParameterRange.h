#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// The range hosts and the window's knobs move a parameter over: its ends
// and step, skewed so that 1.0 sits in the middle of a parameter centred on
// one.
juce::NormalisableRange<float> parameterRange (Parameter parameter);

// The value the instrument plays with once a host has set the parameter to
// `plainValue`: clamped into the range and snapped to its steps through the
// same conversions a plug-in host's parameter goes through (to 0..1 and
// back, twice), so an offline render and a host hear the same number to the
// bit.
float valueOnceSetTo (Parameter parameter, float plainValue);

// The value the instrument plays with before anything sets the parameter:
// its default, through the conversions a host parameter starts with.
float startingValue (Parameter parameter);

// The parameter whose saved-state ID is `id`; false when none is.
bool parameterWithId (const juce::String& id, Parameter& parameter);
} // namespace quenvar
