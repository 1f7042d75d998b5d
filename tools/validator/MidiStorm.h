#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace quenvar::validate
{
// The MIDI of a merciless player, one block at a time: dense notes on every
// channel, a program change in every block (with bank selects), pitch-bend
// sweeps after pitch-bend ranges of up to 127 semitones, storms of
// controllers, pressure, and now and then all notes or all sound off. The
// same seed gives the same messages.
class MidiStorm
{
public:
    explicit MidiStorm (juce::int64 seed);

    // Replaces midi's contents with this block's messages, at positions
    // inside the block (all at 0 for an empty block). Allocates nothing once
    // midi has room for a few hundred messages.
    void fill (juce::MidiBuffer& midi, int numSamples);

private:
    int position (int numSamples);
    int channel();
    void addNotes (juce::MidiBuffer& midi, int numSamples);
    void addProgramChange (juce::MidiBuffer& midi, int numSamples);
    void addBends (juce::MidiBuffer& midi, int numSamples);
    void addControllers (juce::MidiBuffer& midi, int numSamples);

    juce::Random random;
    std::array<int, 16> bend {};
    std::array<int, 16> bendStep {};
    std::array<juce::uint8, 64> heldNotes {};
    std::array<juce::uint8, 64> heldChannels {};
    int numHeld = 0;
};
} // namespace quenvar::validate
