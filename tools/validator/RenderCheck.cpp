/*
 * Runs each sample rate through one new instance. It first tests idle silence, then plays a chord
 * in every fixed block size and once in varying sizes. Each test prepares the same instance for
 * its own maximum block and releases it afterwards. Each test adds one expectation to the report,
 * and a failed instance skips only its own rate.
 */
#include "RenderCheck.h"

#include "BlockRenderer.h"

#include <functional>

namespace quenvar::validate
{
namespace
{
constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
constexpr int fixedBlockSizes[] = { 1, 2, 7, 32, 64, 441, 512, 1000, 2048, 4096 };
constexpr int largestBlock = 4096;
constexpr float absurdLevel = 100.0f;

// Hosts vary their blocks (loop points, automation splits): mostly large,
// often tiny, never above the prepared maximum.
std::function<int()> varyingBlockSizes()
{
    // The fixed seed repeats the same size sequence on every run, and the shared generator keeps
    // advancing across copies of the returned function.
    auto random = std::make_shared<juce::Random> (20240611);
    return [random]
    {
        // Half the blocks are 1 to 16 samples and the rest 1 to 4096, so none exceeds
        // largestBlock, which the varying test prepares for.
        return random->nextBool() ? 1 + random->nextInt (16) : 1 + random->nextInt (largestBlock);
    };
}

void checkIdleSilence (juce::AudioPluginInstance& instance, double rate, ValidationReport& report)
{
    instance.prepareToPlay (rate, 512);
    BlockRenderer renderer (instance, 512);
    // Half a second with no MIDI: 24000 samples at 48 kHz.
    const auto scan = renderer.render ((juce::int64) (rate * 0.5), {}, 512);
    report.expect (scan.isClean() && scan.isSilent(),
                   "a fresh instance at " + juce::String (rate) + " Hz is silent while idle", scan.describe());
    instance.releaseResources();
}

void checkChord (juce::AudioPluginInstance& instance,
                 double rate,
                 int preparedBlock,
                 const std::function<int()>& blockSizes,
                 const juce::String& blocksDescription,
                 bool expectSound,
                 ValidationReport& report)
{
    instance.prepareToPlay (rate, preparedBlock);
    BlockRenderer renderer (instance, preparedBlock);
    const auto scan = renderer.render ((juce::int64) (rate * 0.6), chord (rate, 0.01, 0.3), blockSizes);
    instance.releaseResources();

    // Without a bank, only cleanliness and the upper bound count; the 1e-4 peak threshold applies
    // only when sound is expected.
    const auto sounds = ! expectSound || scan.peak > 1.0e-4f;
    report.expect (scan.isClean() && sounds && scan.peak < absurdLevel,
                   "notes at " + juce::String (rate) + " Hz in " + blocksDescription,
                   scan.describe());
}
} // namespace

void checkRendering (PluginUnderTest& plugin, bool expectSound, ValidationReport& report)
{
    for (const auto rate : sampleRates)
    {
        juce::String error;
        auto instance = plugin.createInstance (rate, largestBlock, error);
        // A failed instance skips this rate's tests, but the loop goes on to the next rate.
        if (! report.expect (instance != nullptr, "an instance for " + juce::String (rate) + " Hz", error))
            continue;

        checkIdleSilence (*instance, rate, report);

        for (const auto size : fixedBlockSizes)
            checkChord (*instance, rate, size, [size] { return size; }, "blocks of " + juce::String (size), expectSound, report);

        checkChord (*instance, rate, largestBlock, varyingBlockSizes(), "blocks of 1 to 4096 samples, varying", expectSound, report);
    }
}
} // namespace quenvar::validate
