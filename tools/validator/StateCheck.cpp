/*
 * Checks that a plug-in's state survives a save and a restore. One instance has six parameters
 * moved off their defaults and a program chosen, gets blocks to take those changes, is checked for
 * them, and then saves. A second instance loads those bytes and gets the same blocks. It must then
 * show the same values and program, and save byte-identical state. Parameters are found by name
 * and set and read as plain values through ParameterCheck's mappings.
 */
#include "StateCheck.h"

#include "BlockRenderer.h"
#include "ParameterCheck.h"

#include <cmath>

namespace quenvar::validate
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Some formats deliver parameter and program changes with the next blocks
// (LV2 through its ports), so a host lets a few pass before it saves.
void letChangesArrive (juce::AudioPluginInstance& instance)
{
    // Eight blocks of 512 (4096 samples) with no MIDI, then 50 ms of the message loop for changes
    // posted to the message thread.
    BlockRenderer renderer (instance, blockSize);
    renderer.render (blockSize * 8, {}, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct SavedValue
{
    const char* id;
    float plainValue;
    // The largest allowed gap between the plain value shown and the one set.
    float tolerance;
};

// Away from every default and on each parameter's own grid, so the values
// that come back can be compared with what was set.
const SavedValue savedValues[] = {
    { "gain", -20.5f, 0.01f },
    { "attack", 2.0f, 0.001f },
    { "release", 0.5f, 0.001f },
    { "reverbMix", 0.55f, 0.001f },
    { "reverbSize", 0.25f, 0.001f },
    { "transpose", -5.0f, 0.01f },
};

void moveParameters (juce::AudioPluginInstance& instance)
{
    // A parameter that is not found is skipped here and reported later by valuesNotRestored.
    for (const auto& saved : savedValues)
        if (auto* parameter = findParameter (instance, saved.id))
            parameter->setValueNotifyingHost (positionOfPlainValue (*parameter, saved.plainValue));
}

// The parameters that do not show the values set before saving; empty when
// they all do.
juce::String valuesNotRestored (juce::AudioPluginInstance& instance)
{
    juce::StringArray differences;
    for (const auto& saved : savedValues)
    {
        auto* parameter = findParameter (instance, saved.id);
        // Converted back to a plain value, so -20.5 for gain is compared with what the host shows,
        // not with a normalised position.
        const auto shown = parameter != nullptr ? plainValueAt (*parameter, parameter->getValue()) : 0.0f;
        if (parameter == nullptr || std::abs (shown - saved.plainValue) > saved.tolerance)
            differences.add (juce::String (saved.id) + " shows "
                             + (parameter != nullptr ? parameter->getText (parameter->getValue(), 32) : juce::String ("nothing"))
                             + " instead of " + juce::String (saved.plainValue));
    }
    return differences.joinIntoString ("; ");
}

juce::String firstDifference (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    const auto common = juce::jmin (first.getSize(), second.getSize());
    size_t offset = 0;
    // offset stops at the first differing byte, or at the shorter size when one block is a prefix
    // of the other.
    while (offset < common && first[offset] == second[offset])
        ++offset;

    // Example: a first difference at byte 100 quotes bytes 60 to 179 of each block, or fewer near
    // a block's end.
    const auto excerpt = [offset] (const juce::MemoryBlock& block)
    {
        const auto start = offset > 40 ? offset - 40 : 0;
        const auto length = juce::jmin ((size_t) 120, block.getSize() - start);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + start, (int) length).quoted();
    };
    return juce::String (first.getSize()) + " and " + juce::String (second.getSize()) + " bytes, first difference at "
         + juce::String (offset) + ": " + excerpt (first) + " against " + excerpt (second);
}

std::unique_ptr<juce::AudioPluginInstance> preparedInstance (PluginUnderTest& plugin, ValidationReport& report)
{
    juce::String error;
    auto instance = plugin.createInstance (rate, blockSize, error);
    // The instance is prepared only when created; a null one is returned after the failure is
    // reported.
    if (report.expect (instance != nullptr, "an instance for the state round trip", error))
        instance->prepareToPlay (rate, blockSize);
    return instance;
}
} // namespace

void checkStateRoundTrip (PluginUnderTest& plugin, ValidationReport& report)
{
    auto original = preparedInstance (plugin, report);
    if (original == nullptr)
        return;

    // An LV2 bundle lists no programs (its presets would be the build
    // machine's instruments); then there is none to select.
    const auto programs = original->getNumPrograms();
    // The fourth program when there are at least four, else the last: with two programs, program
    // 1. With none it is -1, and both uses of it below test programs > 0 first.
    const auto program = juce::jmin (3, programs - 1);
    moveParameters (*original);
    if (programs > 0)
        original->setCurrentProgram (program);
    letChangesArrive (*original);
    const auto notSet = valuesNotRestored (*original);
    // Checked before saving, so a value the host never set is not mistaken for one lost in the
    // round trip.
    report.expect (notSet.isEmpty(), "the host set every parameter", notSet);
    if (programs > 0)
        report.expect (original->getCurrentProgram() == program,
                       "program " + juce::String (program) + " of " + juce::String (programs) + " selected by the host",
                       "now " + juce::String (original->getCurrentProgram()));

    juce::MemoryBlock saved;
    original->getStateInformation (saved);
    report.expect (saved.getSize() > 0, "the state is saved", juce::String (saved.getSize()) + " bytes");

    auto restored = preparedInstance (plugin, report);
    if (restored == nullptr)
        return;
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    letChangesArrive (*restored);

    const auto differences = valuesNotRestored (*restored);
    report.expect (differences.isEmpty(), "the restored instance has the saved parameter values", differences);
    report.expect (restored->getCurrentProgram() == original->getCurrentProgram(),
                   "the restored instance has the saved program",
                   juce::String (restored->getCurrentProgram()) + " against " + juce::String (original->getCurrentProgram()));

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    // MemoryBlock equality needs the same size and the same bytes, so any reordered or added data
    // in the state fails here.
    report.expect (saved == savedAgain,
                   "saving the restored state gives the same bytes",
                   saved == savedAgain ? juce::String (saved.getSize()) + " bytes" : firstDifference (saved, savedAgain));

    restored->releaseResources();
    original->releaseResources();
}
} // namespace quenvar::validate
