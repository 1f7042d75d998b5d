#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenvar::validate
{
// What a run of output blocks contained: its peak and every sample that no
// host wants to receive (NaN, infinity, denormal).
struct AudioScan
{
    float peak = 0.0f;
    juce::int64 nans = 0;
    juce::int64 infinities = 0;
    juce::int64 denormals = 0;
    juce::int64 samples = 0;

    void add (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    void add (const AudioScan& other);

    bool isClean() const noexcept { return nans == 0 && infinities == 0 && denormals == 0; }
    bool isSilent() const noexcept { return peak == 0.0f; }

    // "peak -12.3 dBFS, 0 NaN, 0 Inf, 0 denormal in 48000 samples"
    juce::String describe() const;
};
} // namespace quenvar::validate
