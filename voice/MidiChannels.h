#pragma once

#include "ChannelState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenvar
{
// The controller state of all sixteen MIDI channels. The processor feeds it
// every message it receives, in order, on the audio thread; voices read the
// channel of their note without locks.
class MidiChannels
{
public:
    // Follows one raw MIDI message: controllers (including RPN/NRPN and
    // reset all controllers), pitch wheel, channel and polyphonic pressure,
    // and the scale/octave tuning SysEx. Anything else, and anything too
    // short, is passed over.
    void handle (const uint8_t* data, int numBytes) noexcept;

    // Channels are numbered 1 to 16, as juce::MidiMessage numbers them;
    // numbers outside are clamped into that range.
    const ChannelState& channel (int midiChannel) const noexcept { return channels[index (midiChannel)]; }
    ChannelState& channel (int midiChannel) noexcept { return channels[index (midiChannel)]; }

    void resetToPowerOn() noexcept;

private:
    void followSysEx (const uint8_t* data, int numBytes) noexcept;

    static size_t index (int midiChannel) noexcept
    {
        return (size_t) (midiChannel < 1 ? 0 : (midiChannel > 16 ? 15 : midiChannel - 1));
    }

    std::array<ChannelState, 16> channels;
};
} // namespace quenvar
