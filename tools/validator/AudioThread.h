#pragma once

#include "AudioScan.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenvar::validate
{
// A host's audio thread for one prepared instance: renders blocks until it
// is stopped, playing a chord every half second when asked to, and keeps a
// scan of everything that came out. Read the scan only after stopThread.
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioProcessor& processor, double sampleRate, int blockSize, bool playNotes);
    ~AudioThread() override;

    void run() override;

    const AudioScan& getScan() const noexcept { return scan; }
    juce::int64 getBlocksRendered() const noexcept { return blocksRendered; }

private:
    juce::AudioProcessor& processor;
    double sampleRate;
    int blockSize;
    bool playNotes;
    AudioScan scan;
    juce::int64 blocksRendered = 0;
};
} // namespace quenvar::validate
