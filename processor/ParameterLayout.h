#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenvar
{
// The six automatable parameters, named in the current interface language.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace quenvar
