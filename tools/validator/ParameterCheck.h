#pragma once

#include "ValidationReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenvar::validate
{
// The six automatable parameters: found by their name in either language,
// with their ranges and defaults as a host reads them through the format,
// and nothing else beside them but the parameters a format adds itself.
// Formats that pass normalised values (VST3) also show the skew centre of
// "attack" and "release" and the whole-semitone steps of "transpose". VST3
// also carries the hidden controller stand-ins, none of them automatable.
void checkParameters (juce::AudioPluginInstance& plugin, bool formatIsNormalised, ValidationReport& report);

// One of the six by its ID ("gain" ...), found through its name in either
// language since formats need not pass the ID on; null when absent.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

// The plain value that the host shows for a normalised position.
float plainValueAt (juce::AudioProcessorParameter& parameter, float normalised);

// The normalised position at which the host shows the plain value (or the
// nearest above it). Found by bisection over the shown values, so it holds
// whatever mapping (linear, skewed) the format uses.
float positionOfPlainValue (juce::AudioProcessorParameter& parameter, float plainValue);
} // namespace quenvar::validate
