#include "ParameterRange.h"

namespace quenvar
{
namespace
{
// A host parameter's own conversions: a plain value is snapped before it
// is normalised, a normalised one is clamped before and snapped after.
float toNormalised (const juce::NormalisableRange<float>& range, float plainValue)
{
    return range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

float fromNormalised (const juce::NormalisableRange<float>& range, float normalised)
{
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}
} // namespace

juce::NormalisableRange<float> parameterRange (Parameter parameter)
{
    const auto& definition = definitionOf (parameter);
    juce::NormalisableRange<float> range (definition.start, definition.end, definition.interval);
    if (definition.centredOnOne)
        range.setSkewForCentre (1.0f);
    return range;
}

// The host stores the value it is given back from 0..1; the plug-in's
// copy is that stored value taken to 0..1 and back again.
float valueOnceSetTo (Parameter parameter, float plainValue)
{
    const auto range = parameterRange (parameter);
    const float stored = fromNormalised (range, toNormalised (range, plainValue));
    return fromNormalised (range, toNormalised (range, stored));
}

// The plug-in's copy starts from the default taken to 0..1 and back without
// the final snap; the host then sets the parameter to its snapped default
// when that differs.
float startingValue (Parameter parameter)
{
    const auto range = parameterRange (parameter);
    const float normalisedDefault = toNormalised (range, definitionOf (parameter).defaultValue);
    const float unsnapped = range.convertFrom0to1 (normalisedDefault);
    const float snapped = fromNormalised (range, normalisedDefault);
    return snapped == unsnapped ? unsnapped : valueOnceSetTo (parameter, snapped);
}

bool parameterWithId (const juce::String& id, Parameter& parameter)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        if (id == parameterTable[i].id)
        {
            parameter = (Parameter) i;
            return true;
        }
    }
    return false;
}
} // namespace quenvar
