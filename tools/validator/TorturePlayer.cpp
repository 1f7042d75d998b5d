#include "TorturePlayer.h"

#include <cmath>

namespace quenvar::validate
{
namespace
{
constexpr int maxMessagesPerBlock = 512;
// Formats with hundreds of hidden stand-ins (VST3's controller parameters)
// get a few of them moved per block beside every automatable parameter.
constexpr int othersMovedPerBlock = 4;
} // namespace

TorturePlayer::TorturePlayer (juce::AudioProcessor& processorToDrive, juce::int64 seed, const RealtimeWatch& realtimeWatch) :
    juce::Thread ("velmora-validate torture audio"),
    processor (processorToDrive),
    watch (realtimeWatch),
    random (seed),
    storm (seed * 31 + 7),
    buffer (juce::jmax (2, processorToDrive.getTotalNumInputChannels(), processorToDrive.getTotalNumOutputChannels()), largestBlock)
{
    midi.ensureSize ((size_t) maxMessagesPerBlock * 16);
    for (auto* parameter : processor.getParameters())
        (parameter->isAutomatable() ? automatable : others).push_back (parameter);
}

TorturePlayer::~TorturePlayer()
{
    stopThread (20000);
}

void TorturePlayer::reconfigure (const juce::String& steps, double newRate, int newMaximum)
{
    reconfigureWaiting = true;
    const std::lock_guard<std::mutex> host (hostLock);
    reconfigureWaiting = false;
    for (const auto step : steps)
    {
        if (step == 'r')
        {
            processor.releaseResources();
            prepared = false;
        }
        else
        {
            sampleRate = newRate;
            maximumBlock = juce::jlimit (1, largestBlock, newMaximum);
            // prepareToPlay alone, as a plug-in host calls it: JUCE's VST3
            // host skips a preparation whose rate and size the instance
            // already shows, so setting them first would leave the plug-in
            // prepared for a smaller block than it then gets.
            processor.prepareToPlay (sampleRate, maximumBlock);
            prepared = true;
            ++preparations;
        }
    }
}

void TorturePlayer::run()
{
    while (! threadShouldExit())
    {
        if (reconfigureWaiting)
        {
            juce::Thread::yield();
            continue;
        }
        renderOneBlock();
        // A little air for the message thread on a small machine.
        if ((blocks.load() & 7) == 0)
            juce::Thread::sleep (1);
    }
}

void TorturePlayer::renderOneBlock()
{
    const std::lock_guard<std::mutex> host (hostLock);
    if (! prepared)
        return;

    const auto size = chooseBlockSize();
    currentBlockSize = size;
    storm.fill (midi, size);
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
    block.clear();

    {
        const juce::ScopedLock callback (processor.getCallbackLock());
        if (! processor.isSuspended())
        {
            // The host's own side of automation stays outside the watch;
            // a plug-in format's wrapper delivers it inside processBlock.
            moveParameters();
            insideProcessBlock = true;
            watch.enter();
            processor.processBlock (block, midi);
            watch.leave();
            insideProcessBlock = false;
        }
    }

    checkOutput (block);
    smallestBlock = juce::jmin (smallestBlock, size);
    largestBlockSeen = juce::jmax (largestBlockSeen, size);
    ++blocks;
}

// Hosts send empty blocks, single samples, odd sizes and the whole maximum.
int TorturePlayer::chooseBlockSize()
{
    const auto pick = random.nextInt (20);
    if (pick == 0)
        return 0;
    if (pick <= 2)
        return juce::jmin (1, maximumBlock);
    if (pick <= 7)
        return juce::jmin (maximumBlock, 1 + 2 * random.nextInt (32));
    if (pick <= 9)
        return maximumBlock;
    return 1 + random.nextInt (maximumBlock);
}

// The wrappers pass a host's automation on as setValue plus the listeners'
// call; setValueNotifyingHost is that pair, for the processor driven
// directly.
void TorturePlayer::moveParameters()
{
    for (auto* parameter : automatable)
        parameter->setValueNotifyingHost (chooseValue());
    for (int i = 0; i < othersMovedPerBlock && ! others.empty(); ++i)
        others[(size_t) random.nextInt ((int) others.size())]->setValueNotifyingHost (chooseValue());
}

float TorturePlayer::chooseValue()
{
    switch (random.nextInt (6))
    {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return 1.0e-7f;
        case 3:
            return 1.0f - 1.0e-7f;
        default:
            return random.nextFloat();
    }
}

void TorturePlayer::checkOutput (const juce::AudioBuffer<float>& block)
{
    const auto channels = processor.getTotalNumOutputChannels();
    scan.add (block, channels, block.getNumSamples());
    for (int c = 0; c < channels; ++c)
    {
        const auto* data = block.getReadPointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            if (std::isfinite (data[i]) && std::abs (data[i]) <= loudestSample)
                continue;
            ++outOfRange;
            if (! firstFault.seen)
                firstFault = { true, blocks.load(), block.getNumSamples(), c, i, data[i], sampleRate };
        }
    }
}

juce::String TorturePlayer::describeFirstFault() const
{
    if (! firstFault.seen)
        return "none";
    return "block " + juce::String (firstFault.block) + " (" + juce::String (firstFault.blockSize) + " samples at "
           + juce::String (firstFault.sampleRate) + " Hz), channel " + juce::String (firstFault.channel) + " sample "
           + juce::String (firstFault.sample) + ": " + juce::String (firstFault.value);
}

juce::String TorturePlayer::describeProgress() const
{
    return juce::String (blocks.load()) + " blocks, " + (insideProcessBlock.load() ? "inside" : "outside")
           + " processBlock with " + juce::String (currentBlockSize.load()) + " samples";
}
} // namespace quenvar::validate
