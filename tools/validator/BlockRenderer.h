#pragma once

#include "AudioScan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace quenvar::validate
{
struct TimedMidi
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

// Calls processBlock the way a host's audio callback does: under the
// processor's callback lock, on cleared buffers, with the MIDI of each block
// placed at its offset inside the block.
class BlockRenderer
{
public:
    BlockRenderer (juce::AudioProcessor& processor, int maximumBlockSize);

    // Renders numSamples samples in blocks whose sizes nextBlockSize chooses
    // (clamped to 1 .. the maximum), with messages at sample positions
    // counted from the start of this call, in ascending order.
    AudioScan render (juce::int64 numSamples,
                      const std::vector<TimedMidi>& messages,
                      const std::function<int()>& nextBlockSize);

    // The same in blocks of one fixed size.
    AudioScan render (juce::int64 numSamples, const std::vector<TimedMidi>& messages, int blockSize);

    // Renders in blocks of one fixed size and keeps every sample of every
    // output channel, for measurements over time.
    juce::AudioBuffer<float> record (int numSamples, const std::vector<TimedMidi>& messages, int blockSize);

    juce::int64 getBlocksRendered() const noexcept { return blocksRendered; }

private:
    void processOneBlock (int numSamples);
    void placeMessages (std::vector<TimedMidi>::const_iterator& next,
                        std::vector<TimedMidi>::const_iterator end,
                        juce::int64 blockStart,
                        int blockSize);

    juce::AudioProcessor& processor;
    int maximumBlockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 blocksRendered = 0;
};

// Three notes of a chord (C, E, G around middle C) held from onSeconds to
// offSeconds.
std::vector<TimedMidi> chord (double sampleRate, double onSeconds, double offSeconds);
} // namespace quenvar::validate
