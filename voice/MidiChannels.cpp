/*
 * Routes each raw MIDI message by its status byte. A SysEx start byte goes to the octave tuning
 * reader, which may retune several channels at once. Any other message goes to the state of the
 * channel in its low nibble, with its data bytes cut to 7 bits. Statuses not listed in the switch
 * fall through untouched.
 */
#include "voice/MidiChannels.h"

#include "OctaveTuningMessage.h"

namespace quenvar
{
void MidiChannels::handle (const uint8_t* data, int numBytes) noexcept
{
    // Every handled message needs a status byte and at least one data byte, so a lone byte is
    // dropped here.
    if (data == nullptr || numBytes < 2)
        return;

    if (data[0] == 0xf0)
    {
        followSysEx (data, numBytes);
        return;
    }

    auto& state = channels[(size_t) (data[0] & 0x0f)];
    const int first = data[1] & 0x7f;
    // -1 marks a missing second data byte, so the cases that need two data bytes skip a truncated
    // message.
    const int second = numBytes >= 3 ? data[2] & 0x7f : -1;

    switch (data[0] & 0xf0)
    {
        case 0xa0:
            if (second >= 0)
                state.polyPressureChanged (first, second);
            break;
        case 0xb0:
            if (second >= 0)
                state.controllerChanged (first, second);
            break;
        case 0xd0:
            state.channelPressureChanged (first);
            break;
        case 0xe0:
            if (second >= 0)
                state.pitchWheelMoved (first | (second << 7));
            break;
        default:
            break;
    }
}

void MidiChannels::followSysEx (const uint8_t* data, int numBytes) noexcept
{
    OctaveTuningMessage tuning;
    if (! OctaveTuningMessage::read (data, numBytes, tuning))
        return;
    // The tuning's channel mask has one bit per channel, with bit 0 for the first; every set bit
    // gets the same cents.
    for (size_t channel = 0; channel < channels.size(); ++channel)
        if ((tuning.channels >> channel) & 1)
            channels[channel].setOctaveTuning (tuning.cents);
}

void MidiChannels::resetToPowerOn() noexcept
{
    for (auto& state : channels)
        state.resetToPowerOn();
}
} // namespace quenvar
