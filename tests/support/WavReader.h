#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenvar::test
{
// A WAV file as read back: its frames as floats and how it was stored.
struct Wav
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0;
    int bits = 0;
    bool isFloat = false;
    int channels = 0;
};

// False when the file is missing or no WAV file JUCE can read.
bool readWav (const juce::File& file, Wav& wav);
} // namespace quenvar::test
