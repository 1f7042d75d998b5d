/*
 * Drives a processor block by block through one reusable buffer sized for the largest block.
 * render scans each block's output; record copies it into one long buffer. Both walk a single
 * iterator through the sorted messages, so each message lands once, in the first block that
 * reaches its sample.
 */
#include "BlockRenderer.h"

namespace quenvar::validate
{
BlockRenderer::BlockRenderer (juce::AudioProcessor& processorToDrive, int maximumBlock) :
    processor (processorToDrive),
    maximumBlockSize (juce::jmax (1, maximumBlock)),
    buffer (juce::jmax (1, processorToDrive.getTotalNumInputChannels(), processorToDrive.getTotalNumOutputChannels()),
            juce::jmax (1, maximumBlock))
{
    midi.ensureSize (4096);
}

AudioScan BlockRenderer::render (juce::int64 numSamples,
                                 const std::vector<TimedMidi>& messages,
                                 const std::function<int()>& nextBlockSize)
{
    AudioScan scan;
    auto nextMessage = messages.begin();
    const auto outputs = processor.getTotalNumOutputChannels();

    for (juce::int64 start = 0; start < numSamples;)
    {
        // Clamped to 1 through maximumBlockSize and then cut to what is left: with 1000 samples
        // and blocks of 512, the second block is 488.
        const auto size = (int) juce::jmin ((juce::int64) juce::jlimit (1, maximumBlockSize, nextBlockSize()), numSamples - start);

        placeMessages (nextMessage, messages.end(), start, size);
        processOneBlock (size);
        // Only output channels are scanned; any extra channels kept for inputs are ignored.
        scan.add (buffer, outputs, size);
        start += size;
    }
    return scan;
}

AudioScan BlockRenderer::render (juce::int64 numSamples, const std::vector<TimedMidi>& messages, int blockSize)
{
    return render (numSamples, messages, [blockSize] { return blockSize; });
}

juce::AudioBuffer<float> BlockRenderer::record (int numSamples, const std::vector<TimedMidi>& messages, int blockSize)
{
    const int channels = juce::jmax (1, buffer.getNumChannels());
    juce::AudioBuffer<float> recording (channels, juce::jmax (1, numSamples));
    recording.clear();
    auto nextMessage = messages.begin();
    const auto size = juce::jlimit (1, maximumBlockSize, blockSize);

    for (int start = 0; start < numSamples; start += size)
    {
        const auto length = juce::jmin (size, numSamples - start);
        placeMessages (nextMessage, messages.end(), start, length);
        processOneBlock (length);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            recording.copyFrom (c, start, buffer, c, 0, length);
    }
    return recording;
}

void BlockRenderer::placeMessages (std::vector<TimedMidi>::const_iterator& next,
                                   std::vector<TimedMidi>::const_iterator end,
                                   juce::int64 blockStart,
                                   int blockSize)
{
    midi.clear();
    for (; next != end && next->sample < blockStart + blockSize; ++next)
        midi.addEvent (next->message, (int) juce::jmax ((juce::int64) 0, next->sample - blockStart));
}

void BlockRenderer::processOneBlock (int numSamples)
{
    // Wraps the first numSamples samples of the shared buffer without copying, so a short block
    // still uses the same channel memory.
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
    block.clear();

    const juce::ScopedLock lock (processor.getCallbackLock());
    // A suspended processor's block is left cleared and is not counted.
    if (processor.isSuspended())
        return;
    processor.processBlock (block, midi);
    ++blocksRendered;
}

std::vector<TimedMidi> chord (double sampleRate, double onSeconds, double offSeconds)
{
    const auto on = (juce::int64) (onSeconds * sampleRate);
    const auto off = (juce::int64) (offSeconds * sampleRate);
    std::vector<TimedMidi> messages;
    for (const int note : { 60, 64, 67 })
        messages.push_back ({ on, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
    for (const int note : { 60, 64, 67 })
        messages.push_back ({ off, juce::MidiMessage::noteOff (1, note) });
    return messages;
}
} // namespace quenvar::validate
