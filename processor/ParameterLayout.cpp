#include "ParameterLayout.h"

#include "language/Language.h"
#include "processor/ParameterTable.h"

namespace quenvar
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : parameterTable)
    {
        juce::NormalisableRange<float> range (definition.start, definition.end, definition.interval);
        if (definition.centredOnOne)
            range.setSkewForCentre (1.0f);

        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { definition.id, 1 },
                                                                 tr (definition.hostName),
                                                                 range,
                                                                 definition.defaultValue));
    }
    return layout;
}
} // namespace quenvar
