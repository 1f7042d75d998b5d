#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenvar::render
{
// A stereo WAV file that appears at its target only once it is complete:
// samples go to a temporary file beside the target, which replaces the target
// in commit(). Destroyed without commit(), it leaves nothing behind.
class WavOutput
{
public:
    WavOutput (const juce::File& target, double sampleRate, int bitsPerSample);

    bool isOpen() const { return writer != nullptr; }
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    bool commit();

private:
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
} // namespace quenvar::render
