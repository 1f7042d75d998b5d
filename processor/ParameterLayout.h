#pragma once

#include "instrument/LiveParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenvar
{
// The six automatable parameters, named in the current interface language.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Where the instrument reads the host's parameters: their plain values.
LiveParameters liveParametersOf (juce::AudioProcessorValueTreeState& parameters);
} // namespace quenvar
