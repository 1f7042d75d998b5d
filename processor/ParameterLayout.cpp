/*
 * Builds the host's parameter layout from parameterTable and fetches each parameter's live value,
 * both walked in the same Parameter order.
 */
#include "ParameterLayout.h"

#include "instrument/ParameterRange.h"
#include "language/Language.h"

namespace quenvar
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& definition = parameterTable[i];
        // Version hint 1 for each ParameterID. The host name is translated when the layout is
        // made, so it follows the language at that moment.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { definition.id, 1 },
                                                                 tr (definition.hostName),
                                                                 parameterRange ((Parameter) i),
                                                                 definition.defaultValue));
    }
    return layout;
}

LiveParameters liveParametersOf (juce::AudioProcessorValueTreeState& parameters)
{
    LiveParameters live;
    for (size_t i = 0; i < numParameters; ++i)
        live.values[i] = parameters.getRawParameterValue (parameterTable[i].id);
    return live;
}
} // namespace quenvar
