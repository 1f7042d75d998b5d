#pragma once

#include "ToolRun.h"
#include "WavReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::test
{
// FluidSynth, Debian's SoundFont player, as the peer the instrument's renders
// are measured against: a MIDI file played through a bank into a WAV file
// and read back. Reverb and chorus stay off, so what is compared is the
// voices alone.
struct FluidSynthSettings
{
    int sampleRate = 44100;
    // FluidSynth's master gain; its own default (0.2) when negative.
    float gain = -1.0f;
    // 32-bit float frames rather than 16-bit, for measurements far below
    // full scale.
    bool floatFrames = false;
    // FluidSynth's interpolation on every channel ("interp": 1 linear, 4
    // fourth order, 7 seventh order); its default (fourth order) when
    // negative.
    int interpolation = -1;
};

struct FluidSynthRender
{
    ToolRun run;
    Wav wav;
    bool ok = false; // fluidsynth ran and wrote a WAV file that reads back

    // One channel's frames, empty when the render failed.
    std::vector<float> channel (int index) const;
};

// Whether fluidsynth is installed where Debian puts it.
bool fluidSynthInstalled();

// Plays `midi` with `bank`, writing `name` in `workFolder`; `options` are
// further settings, each "name=value" (given as -o).
FluidSynthRender renderWithFluidSynth (const juce::File& bank, const juce::File& midi, const juce::File& workFolder, const FluidSynthSettings& settings = {}, const juce::String& name = "fluidsynth.wav", const juce::StringArray& options = {});

// Every preset of a bank as FluidSynth's "inst" command lists it,
// "bbb-ppp name" (bank and program zero-padded to three digits), sorted.
std::vector<juce::String> fluidSynthPresets (const juce::File& bank);
} // namespace quenvar::test
