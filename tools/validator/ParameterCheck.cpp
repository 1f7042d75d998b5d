#include "ParameterCheck.h"

#include <cmath>

namespace quenvar::validate
{
namespace
{
// One parameter the instrument must have: its id, its name in either language, and its range and
// default in plain units.
struct ExpectedParameter
{
    const char* id;
    const char* spanishName;
    const char* englishName;
    float minimum;
    float maximum;
    float defaultValue;
};

const ExpectedParameter expectedParameters[] = {
    { "gain", "Volumen", "Volume", -40.0f, 12.0f, -12.0f },
    { "attack", "Ataque", "Attack", 0.05f, 4.0f, 1.0f },
    { "release", "Liberacion", "Release", 0.05f, 8.0f, 1.0f },
    { "reverbMix", "Reverberacion", "Reverb", 0.0f, 1.0f, 0.3f },
    { "reverbSize", "Sala", "Room", 0.0f, 1.0f, 0.7f },
    { "transpose", "Transposicion", "Transpose", -12.0f, 12.0f, 0.0f },
};

bool isNear (float actual, float expected, const ExpectedParameter& wanted)
{
    // Tolerance is half a percent of the range plus 0.001: for gain (-40 to 12) that is 0.26 +
    // 0.001 = 0.261 dB.
    return std::abs (actual - expected) <= 0.005f * (wanted.maximum - wanted.minimum) + 1.0e-3f;
}

// The VST3 wrapper stands in one hidden parameter for each controller of
// each channel (128 controllers, aftertouch and pitch bend): hosts deliver
// controllers to a VST3 plug-in only through them.
constexpr int vst3ControllerStandIns = 16 * 130;

bool isControllerStandIn (juce::AudioProcessorParameter& parameter)
{
    // Recognised by name alone.
    return parameter.getName (64).startsWith ("MIDI CC ");
}

// Parameters that the format itself adds beside the plug-in's own: VST3's
// bypass switch, its program selector and its controller stand-ins.
bool isAddedByFormat (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
{
    return &parameter == plugin.getBypassParameter() || parameter.isMetaParameter()
        || parameter.getName (64) == "Program" || isControllerStandIn (parameter);
}

// Hosts list for automation what a plug-in marks automatable: the stand-ins
// must not flood that list with two thousand entries.
void checkControllerStandIns (juce::AudioPluginInstance& plugin, bool isVst3, ValidationReport& report)
{
    int standIns = 0;
    int automatable = 0;
    for (auto* parameter : plugin.getParameters())
        if (isControllerStandIn (*parameter))
        {
            ++standIns;
            automatable += parameter->isAutomatable() ? 1 : 0;
        }

    const auto wanted = isVst3 ? vst3ControllerStandIns : 0;
    report.expect (standIns == wanted,
                   isVst3 ? juce::String (wanted) + " controller stand-in parameters (16 channels x 128 controllers, aftertouch, pitch bend)"
                          : juce::String ("no controller stand-in parameters: MIDI arrives as it is"),
                   juce::String (standIns) + " found");
    report.expect (automatable == 0, "no controller stand-in is offered for automation", juce::String (automatable) + " are");
}

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The first parameter whose name, cut to 64 characters, matches exactly; null when none does.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

void checkRangeAndDefault (juce::AudioProcessorParameter& parameter, const ExpectedParameter& wanted, ValidationReport& report)
{
    const juce::String label = juce::String ("parameter \"") + wanted.id + "\"";
    const auto lowest = plainValueAt (parameter, 0.0f);
    const auto highest = plainValueAt (parameter, 1.0f);
    // On a new instance the current value must also sit at the default, which the second expect
    // checks.
    const auto atDefault = plainValueAt (parameter, parameter.getDefaultValue());
    const auto current = plainValueAt (parameter, parameter.getValue());

    report.expect (isNear (lowest, wanted.minimum, wanted) && isNear (highest, wanted.maximum, wanted),
                   label + " range " + juce::String (wanted.minimum) + " to " + juce::String (wanted.maximum),
                   "host shows " + parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64));
    report.expect (isNear (atDefault, wanted.defaultValue, wanted) && isNear (current, wanted.defaultValue, wanted),
                   label + " default " + juce::String (wanted.defaultValue),
                   "default " + parameter.getText (parameter.getDefaultValue(), 64) + ", now "
                       + parameter.getText (parameter.getValue(), 64));
    report.expect (parameter.isAutomatable(), label + " is automatable");
}

void checkNormalisedShape (juce::AudioProcessorParameter& parameter, const ExpectedParameter& wanted, ValidationReport& report)
{
    const juce::String label = juce::String ("parameter \"") + wanted.id + "\"";
    const juce::String id = wanted.id;

    // With a range of 0.05 to 4, a straight travel would show 2.025 at the middle, so 1.0 there
    // means a skewed travel; the tolerance is about 0.021.
    if (id == "attack" || id == "release")
        report.expect (isNear (plainValueAt (parameter, 0.5f), 1.0f, wanted),
                       label + " has 1.0 at the middle of its travel",
                       "host shows " + parameter.getText (0.5f, 64));

    if (id == "transpose")
    {
        bool whole = true;
        // Samples about 77 positions, 0.013 apart, from 0 up to about 0.988; each value must be
        // exactly whole.
        for (float position = 0.0f; position <= 1.0f; position += 0.013f)
        {
            const auto value = plainValueAt (parameter, position);
            whole = whole && value == std::round (value);
        }
        report.expect (whole, label + " moves in whole semitones");
    }
}
} // namespace

// The text may carry a unit after the number.
float plainValueAt (juce::AudioProcessorParameter& parameter, float normalised)
{
    // getFloatValue reads the leading number, so "-12.0 dB" gives -12.
    return parameter.getText (normalised, 64).getFloatValue();
}

// Bisects for the position where the shown value reaches plainValue, assuming the value rises with
// the position. It returns the upper bound, so the value there is at or above plainValue. Forty
// halvings go past float precision; a value above the range gives about 1.0, one below it gives
// about 0.0.
float positionOfPlainValue (juce::AudioProcessorParameter& parameter, float plainValue)
{
    float below = 0.0f;
    float above = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const auto middle = 0.5f * (below + above);
        (plainValueAt (parameter, middle) < plainValue ? below : above) = middle;
    }
    return above;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    for (const auto& wanted : expectedParameters)
    {
        // Only the six ids in the table can be found; any other id gives null.
        if (id != wanted.id)
            continue;
        if (auto* parameter = findByName (plugin, wanted.spanishName))
            return parameter;
        return findByName (plugin, wanted.englishName);
    }
    return nullptr;
}

void checkParameters (juce::AudioPluginInstance& plugin, bool formatIsNormalised, ValidationReport& report)
{
    checkControllerStandIns (plugin, formatIsNormalised, report);

    int spanish = 0;
    int english = 0;
    for (const auto& wanted : expectedParameters)
    {
        auto* parameter = findByName (plugin, wanted.spanishName);
        spanish += parameter != nullptr ? 1 : 0;
        // English is counted only where the Spanish name is missing, so a parameter is never
        // counted twice.
        if (parameter == nullptr)
        {
            parameter = findByName (plugin, wanted.englishName);
            english += parameter != nullptr ? 1 : 0;
        }

        if (! report.expect (parameter != nullptr,
                             juce::String ("parameter \"") + wanted.id + "\" is present",
                             juce::String ("named \"") + wanted.spanishName + "\" or \"" + wanted.englishName + "\""))
            continue;

        checkRangeAndDefault (*parameter, wanted, report);
        if (formatIsNormalised)
            checkNormalisedShape (*parameter, wanted, report);
    }
    // Fails when one parameter has a Spanish name and another an English one.
    report.expect (spanish == 0 || english == 0, "parameter names are all in one language",
                   juce::String (spanish) + " Spanish, " + juce::String (english) + " English");

    juce::StringArray own;
    for (auto* parameter : plugin.getParameters())
        if (! isAddedByFormat (plugin, *parameter))
            own.add (parameter->getName (64));
    // Counts every parameter the format did not add, so an extra one or a missing one fails, and
    // the list names those found.
    report.expect (own.size() == (int) std::size (expectedParameters),
                   "exactly six parameters of the plug-in's own", own.joinIntoString (", "));
}
} // namespace quenvar::validate
