#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quenvar::test
{
// Builds small WAV files for tests and fixtures: any number of channels,
// 16- or 24-bit integer or 32-bit float frames, and optionally a "smpl"
// chunk with one loop (which JUCE reports as the metadata "NumSampleLoops",
// "Loop0Start" and "Loop0End").
//
//     WavWriter wav;
//     wav.channels = { sineWave (4410, 440.0, 44100.0) };
//     wav.loop = WavWriter::Loop { 100, 4000 };
//     wav.writeTo (folder.getChildFile ("a.wav"));
struct WavWriter
{
    struct Loop
    {
        uint32_t start = 0; // first loop frame
        uint32_t end = 0;   // last loop frame, inclusive, as the chunk stores it
    };

    enum class Encoding
    {
        int16,
        int24,
        float32,
    };

    std::vector<std::vector<float>> channels; // one list of frames per channel, -1..1
    uint32_t sampleRate = 44100;
    Encoding encoding = Encoding::int16;
    std::optional<Loop> loop;

    juce::MemoryBlock toMemory() const;
    bool writeTo (const juce::File& file) const;
};

// frames of a sine wave of the given frequency and peak level.
std::vector<float> sineWave (int frames, double frequency, double sampleRate, float level = 0.5f);
} // namespace quenvar::test
