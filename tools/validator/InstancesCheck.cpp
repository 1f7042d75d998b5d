/*
 * Checks that two instances of one plug-in keep their state apart. Each one's "gain" and program
 * are changed and read back, after some audio has been rendered so the changes take effect. Then
 * one instance plays on its AudioThread while the other idles on its own thread, and both editors
 * are opened at once. Both threads are stopped before the final scans are read.
 */
#include "InstancesCheck.h"

#include "AudioThread.h"
#include "BlockRenderer.h"
#include "EditorWindow.h"
#include "ParameterCheck.h"

namespace quenvar::validate
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Renders 4096 samples, eight blocks of 512, so that a parameter or program change reaches the
// instance's processing before it is read back.
void letChangesArrive (juce::AudioPluginInstance& instance)
{
    BlockRenderer renderer (instance, blockSize);
    renderer.render (blockSize * 8, {}, blockSize);
}

void checkOwnParameters (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second, ValidationReport& report)
{
    auto* firstGain = findParameter (first, "gain");
    auto* secondGain = findParameter (second, "gain");
    if (! report.expect (firstGain != nullptr && secondGain != nullptr, "both instances have \"gain\""))
        return;

    // Opposite ends, full on one instance and zero on the other, so any leak between them shows in
    // one of the two readings.
    firstGain->setValueNotifyingHost (1.0f);
    secondGain->setValueNotifyingHost (0.0f);
    letChangesArrive (first);
    letChangesArrive (second);
    report.expect (firstGain->getValue() > 0.99f && secondGain->getValue() < 0.01f,
                   "each instance keeps its own \"gain\"",
                   firstGain->getText (firstGain->getValue(), 32) + " and " + secondGain->getText (secondGain->getValue(), 32));
}

void checkOwnPrograms (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second, ValidationReport& report)
{
    // A plug-in without programs skips this check without a report entry.
    if (first.getNumPrograms() == 0)
        return;

    // Program 2 when there are at least three programs, else the last: with 5 programs it is 2,
    // with 2 programs it is 1.
    const auto program = juce::jmin (2, first.getNumPrograms() - 1);
    const auto before = second.getCurrentProgram();
    first.setCurrentProgram (program);
    letChangesArrive (first);
    letChangesArrive (second);
    report.expect (first.getCurrentProgram() == program && second.getCurrentProgram() == before,
                   "each instance keeps its own program",
                   juce::String (first.getCurrentProgram()) + " and " + juce::String (second.getCurrentProgram()));
}
} // namespace

void checkTwoInstances (PluginUnderTest& plugin, bool expectSound, ValidationReport& report)
{
    juce::String error;
    auto first = plugin.createInstance (rate, blockSize, error);
    // The second instance is only tried when the first exists, so error holds the message of
    // whichever one failed.
    auto second = first != nullptr ? plugin.createInstance (rate, blockSize, error) : nullptr;
    if (! report.expect (first != nullptr && second != nullptr, "two instances side by side", error))
        return;

    first->prepareToPlay (rate, blockSize);
    second->prepareToPlay (rate, blockSize);
    checkOwnParameters (*first, *second, report);
    checkOwnPrograms (*first, *second, report);

    AudioThread playing (*first, rate, blockSize, true);
    AudioThread idle (*second, rate, blockSize, false);
    playing.startThread();
    idle.startThread();
    {
        EditorWindow firstWindow (*first);
        EditorWindow secondWindow (*second);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        report.expect (firstWindow.getEditor() != nullptr && secondWindow.getEditor() != nullptr,
                       "both editors open at once");
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    playing.stopThread (10000);
    idle.stopThread (10000);

    report.expect (playing.getScan().isClean() && (! expectSound || playing.getScan().peak > 1.0e-4f),
                   "the instance given notes plays them", playing.getScan().describe());
    // The idle instance must have rendered at least one block and produced only silence.
    report.expect (idle.getBlocksRendered() > 0 && idle.getScan().isClean() && idle.getScan().isSilent(),
                   "the idle instance beside it stays silent", idle.getScan().describe());

    first->releaseResources();
    second->releaseResources();
}
} // namespace quenvar::validate
