#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Debian's FluidSynth, the reference renderer the instrument's sound is
// measured against.
bool fluidSynthInstalled();

// Renders `midi` with `bank` through FluidSynth (reverb and chorus off, gain
// 1, 32-bit float) at `rate` into `wav`, and reads it back into `audio`.
// False when FluidSynth fails or writes nothing readable.
bool renderWithFluidSynth (const juce::File& bank, const juce::File& midi, const juce::File& wav, int rate, juce::AudioBuffer<float>& audio);

// Reads a WAV file whole; false when it cannot.
bool readWavFile (const juce::File& wav, juce::AudioBuffer<float>& audio);
} // namespace quenvar::test
