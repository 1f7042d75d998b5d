#pragma once

#include "AudioScan.h"
#include "MidiStorm.h"
#include "RealtimeWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace quenvar::validate
{
// A host's audio thread at its worst for one instance: every call a block
// of another size (0, 1, odd, up to the prepared maximum), every parameter
// moved in every block (to either end as often as not), the MidiStorm's
// messages, no pause. Each block goes through processBlock under the
// processor's callback lock, inside the real-time watch, and every sample
// that comes out must be finite and within +-4.
//
// The message thread may release and prepare the instance again at any
// time (reconfigure): like a host's device callback, the block and the
// reconfiguration never overlap.
class TorturePlayer : public juce::Thread
{
public:
    static constexpr int largestBlock = 8192;
    static constexpr float loudestSample = 4.0f;

    TorturePlayer (juce::AudioProcessor& processor, juce::int64 seed, const RealtimeWatch& watch);
    ~TorturePlayer() override;

    void run() override;

    // Message thread. Releases and/or prepares the instance in the order
    // given: each character 'r' (releaseResources) or 'p' (prepareToPlay
    // with rate and maximum block).
    void reconfigure (const juce::String& steps, double sampleRate, int maximumBlock);

    juce::int64 getBlocks() const noexcept { return blocks.load(); }

    // Read after the thread stopped.
    const AudioScan& getScan() const noexcept { return scan; }
    juce::int64 getSamplesOutOfRange() const noexcept { return outOfRange; }
    juce::String describeFirstFault() const;
    int getSmallestBlock() const noexcept { return smallestBlock; }
    int getLargestBlock() const noexcept { return largestBlockSeen; }
    int getPreparations() const noexcept { return preparations; }

    // What the thread is doing, for the watchdog.
    juce::String describeProgress() const;

private:
    void renderOneBlock();
    int chooseBlockSize();
    void moveParameters();
    float chooseValue();
    void checkOutput (const juce::AudioBuffer<float>& block);

    juce::AudioProcessor& processor;
    const RealtimeWatch& watch;
    juce::Random random;
    MidiStorm storm;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<juce::AudioProcessorParameter*> automatable;
    std::vector<juce::AudioProcessorParameter*> others;

    // The host's own lock between a block and a reconfiguration.
    std::mutex hostLock;
    std::atomic<bool> reconfigureWaiting { false };
    bool prepared = false;
    double sampleRate = 48000.0;
    int maximumBlock = 512;
    int preparations = 0;

    std::atomic<juce::int64> blocks { 0 };
    std::atomic<int> currentBlockSize { 0 };
    std::atomic<bool> insideProcessBlock { false };

    AudioScan scan;
    juce::int64 outOfRange = 0;
    int smallestBlock = largestBlock;
    int largestBlockSeen = 0;

    struct Fault
    {
        bool seen = false;
        juce::int64 block = 0;
        int blockSize = 0;
        int channel = 0;
        int sample = 0;
        float value = 0.0f;
        double sampleRate = 0.0;
    } firstFault;
};
} // namespace quenvar::validate
