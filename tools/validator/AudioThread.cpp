#include "AudioThread.h"

#include "BlockRenderer.h"

namespace quenvar::validate
{
AudioThread::AudioThread (juce::AudioProcessor& processorToDrive, double rate, int block, bool notes) :
    juce::Thread ("velmora-validate audio"),
    processor (processorToDrive),
    sampleRate (rate),
    blockSize (block),
    playNotes (notes)
{
}

AudioThread::~AudioThread()
{
    stopThread (10000);
}

void AudioThread::run()
{
    BlockRenderer renderer (processor, blockSize);
    const auto cycle = (juce::int64) (sampleRate * 0.5);
    const auto messages = playNotes ? chord (sampleRate, 0.01, 0.3) : std::vector<TimedMidi>();

    while (! threadShouldExit())
    {
        scan.add (renderer.render (cycle, messages, blockSize));
        blocksRendered = renderer.getBlocksRendered();
        // Paced loosely, as a device would, so the message thread gets its
        // share of a small machine.
        wait (20);
    }
}
} // namespace quenvar::validate
