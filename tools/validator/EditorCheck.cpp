/*
 * Opens the editor ten times in a fresh window while an AudioThread keeps rendering the same
 * instance, counting how many editors were showing and how many came up at 960 x 580. It then
 * checks that audio kept flowing cleanly all along. The instance is prepared before the thread
 * starts, and the thread is stopped before its resources are released.
 */
#include "EditorCheck.h"

#include "AudioThread.h"
#include "EditorWindow.h"

namespace quenvar::validate
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int openings = 10;
// The window at 100 %: a host that gives no scale of its own sees it so.
constexpr int editorWidth = 960;
constexpr int editorHeight = 580;

// Runs the framework's modal dispatch loop for the given time, so window and editor messages are
// handled here on the main thread.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

void checkEditorWhileProcessing (PluginUnderTest& plugin, bool expectSound, ValidationReport& report)
{
    juce::String error;
    auto instance = plugin.createInstance (rate, blockSize, error);
    if (! report.expect (instance != nullptr, "an instance for the editor", error))
        return;
    report.expect (instance->hasEditor(), "the plug-in has an editor");

    instance->prepareToPlay (rate, blockSize);
    // The last argument is true, as for the instance that is given notes in checkTwoInstances.
    AudioThread audio (*instance, rate, blockSize, true);
    audio.startThread();

    int shown = 0;
    int rightSize = 0;
    juce::String sizes;
    for (int i = 0; i < openings; ++i)
    {
        {
            // Scoped to one iteration, so window and editor are destroyed before the next opening;
            // the 250 ms of messages gives the window time to appear and lay out.
            EditorWindow window (*instance);
            pumpMessages (250);
            if (auto* editor = window.getEditor(); editor != nullptr)
            {
                shown += editor->isShowing() ? 1 : 0;
                rightSize += editor->getWidth() == editorWidth && editor->getHeight() == editorHeight ? 1 : 0;
                // Only the last size is kept, for the failure message of the size check.
                sizes = juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight());
            }
        }
        // Lets the close of this window settle before the next one opens.
        pumpMessages (50);
    }

    // Stopped before releaseResources, so no block is rendered on a released instance.
    audio.stopThread (10000);
    instance->releaseResources();

    report.expect (shown == openings, "the editor opened and showed " + juce::String (openings) + " times", juce::String (shown) + " shown");
    report.expect (rightSize == openings, "the editor is " + juce::String (editorWidth) + " x " + juce::String (editorHeight) + " every time", "last " + sizes);

    const auto& scan = audio.getScan();
    // The peak must exceed 1e-4 only when a bank makes sound expected; otherwise at least one
    // clean block is enough.
    report.expect (audio.getBlocksRendered() > 0 && scan.isClean() && (! expectSound || scan.peak > 1.0e-4f),
                   "audio flowed cleanly meanwhile",
                   juce::String (audio.getBlocksRendered()) + " blocks, " + scan.describe());
}
} // namespace quenvar::validate
