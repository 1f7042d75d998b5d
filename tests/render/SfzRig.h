#pragma once

#include "RenderRig.h"
#include "support/SfzFixture.h"

#include <utility>
#include <vector>

namespace quenvar::test
{
// A generated SFZ instrument played through the processor at 48 kHz, mono
// (no reverb in the way) with the output gain at 0 dB. Samples are one-second 48 kHz files:
// `tone` a sine looping whole periods, `level` a constant.
class SfzRig
{
public:
    // A MIDI message at a sample position counted from the next play().
    using Event = std::pair<juce::MidiMessage, int>;

    SfzRig();

    // Writes "<name>.wav": a sine of `hz` at peak 0.5, looped over the whole
    // file when `looped` (loop_mode then decides), or a file of `seconds`.
    void tone (const juce::String& name, int hz, bool looped = true, double seconds = 1.0);
    // Writes "<name>.wav" holding `value` throughout, looped.
    void level (const juce::String& name, float value = 0.5f);

    // Writes the instrument text and loads it, waiting for its regions.
    void load (const juce::String& sfzText);

    // Renders numSamples (rounded up to whole blocks) with the events.
    juce::AudioBuffer<float> play (int numSamples, const std::vector<Event>& events = {});

    SfzFixture fixture;
    RenderRig rig { 1 };
};

juce::MidiMessage keyOn (int note, int velocity = 127, int channel = 1);
juce::MidiMessage keyOff (int note, int channel = 1);

// The pitch heard over a part of the left channel, by zero crossings.
double pitchOf (const juce::AudioBuffer<float>& sound, int from, int numSamples);
// The amplitude of the sine at `hz` in a part of the left channel.
float toneAt (const juce::AudioBuffer<float>& sound, int from, int numSamples, double hz);
// The RMS of a part of the left channel.
float levelOf (const juce::AudioBuffer<float>& sound, int from, int numSamples);

constexpr int samplesAt48k (double seconds)
{
    return (int) (seconds * 48000.0 + 0.5);
}
} // namespace quenvar::test
