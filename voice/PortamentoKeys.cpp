/*
 * For each channel, tracks the last key pressed, whether it is still down, and a one-use control
 * key, to choose the key a new note glides from. glideSeconds reads the portamento time from
 * controllers 5 and 37.
 */
#include "PortamentoKeys.h"

#include "ChannelState.h"

namespace quenvar
{
namespace
{
constexpr int portamentoTimeMsb = 5, portamentoTimeLsb = 37, portamentoSwitch = 65;
} // namespace

PortamentoKeys::Channel& PortamentoKeys::channel (int midiChannel) noexcept
{
    // Channels clamp to 1..16.
    return channels[(size_t) (midiChannel < 1 ? 0 : (midiChannel > 16 ? 15 : midiChannel - 1))];
}

int PortamentoKeys::noteOn (int midiChannel, int key, const ChannelState* state) noexcept
{
    auto& c = channel (midiChannel);
    int from = noKey;
    // A control key wins over the portamento switch and is cleared once used.
    if (c.controlKey != noKey)
        from = c.controlKey;
    else if (state != nullptr && state->controller (portamentoSwitch) >= 64 && c.lastKeyDown)
        from = c.lastKey;

    c.controlKey = noKey;
    c.lastKey = key;
    c.lastKeyDown = true;
    // Gliding from the key itself is no glide.
    return from == key ? noKey : from;
}

void PortamentoKeys::noteOff (int midiChannel, int key) noexcept
{
    auto& c = channel (midiChannel);
    // Releasing an older key leaves the last key down.
    if (c.lastKey == key)
        c.lastKeyDown = false;
}

void PortamentoKeys::controlKey (int midiChannel, int key) noexcept
{
    channel (midiChannel).controlKey = key;
}

void PortamentoKeys::reset (int midiChannel) noexcept
{
    if (midiChannel <= 0)
        channels.fill ({});
    else
        channel (midiChannel).controlKey = noKey;
}

double PortamentoKeys::glideSeconds (const ChannelState& state) noexcept
{
    // A 14-bit milliseconds value: MSB 1 and LSB 0 give 128 ms, 0.128 s.
    return ((state.controller (portamentoTimeMsb) << 7) + state.controller (portamentoTimeLsb)) / 1000.0;
}
} // namespace quenvar
