#include "ParameterLayout.h"

#include "../language/Language.h"

namespace quenvar
{
namespace
{
struct ParameterDefinition
{
    const char* id;
    const char* spanishName;
    float start, end, interval, defaultValue;
    bool centredOnOne;
};

// Attack and release scale the regions' own times: 1.0 means "as recorded",
// so it sits in the middle of the knob.
constexpr ParameterDefinition parameterDefinitions[] = {
    { "gain", "Volumen", -40.0f, 12.0f, 0.1f, -12.0f, false },
    { "attack", "Ataque", 0.05f, 4.0f, 0.001f, 1.0f, true },
    { "release", "Liberacion", 0.05f, 8.0f, 0.001f, 1.0f, true },
    { "reverbMix", "Reverberacion", 0.0f, 1.0f, 0.01f, 0.3f, false },
    { "reverbSize", "Sala", 0.0f, 1.0f, 0.01f, 0.7f, false },
    { "transpose", "Transposicion", -12.0f, 12.0f, 1.0f, 0.0f, false },
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : parameterDefinitions)
    {
        juce::NormalisableRange<float> range (definition.start, definition.end, definition.interval);
        if (definition.centredOnOne)
            range.setSkewForCentre (1.0f);

        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { definition.id, 1 },
                                                                 tr (definition.spanishName),
                                                                 range,
                                                                 definition.defaultValue));
    }
    return layout;
}
} // namespace quenvar
