/*
 * Builds the read-only inputs that a voice's modulators see. Controller reads come from an
 * attached channel state, else from a given array, else from a reset table.
 */
#include "voice/ModulatorInputs.h"

#include "ChannelState.h"

#include <array>

namespace quenvar
{
namespace
{
std::array<uint8_t, 128> makeResetControllers()
{
    std::array<uint8_t, 128> values {};
    values[7] = 100; // channel volume
    values[10] = 64; // pan
    values[11] = 127; // expression
    return values;
}
} // namespace

const uint8_t* ModulatorInputs::resetControllers() noexcept
{
    static const auto values = makeResetControllers();
    return values.data();
}

int ModulatorInputs::controller (int number) const noexcept
{
    // An attached channel is read live, whereas of copies the wheel, bend range and pressures only
    // once.
    if (channel != nullptr)
        return channel->controller (number & 0x7f);
    const uint8_t* values = controllers != nullptr ? controllers : resetControllers();
    return values[number & 0x7f];
}

ModulatorInputs ModulatorInputs::of (const ChannelState* channel, int key, int velocity) noexcept
{
    ModulatorInputs s;
    s.key = key;
    s.velocity = velocity;
    if (channel == nullptr)
        return s;
    s.channel = channel;
    s.pitchWheel = channel->pitchWheel();
    // The bend range arrives in cents and is kept in semitones, so 200 cents becomes 2.0.
    s.pitchWheelSensitivity = (float) channel->pitchBendRangeCents() / 100.0f;
    s.channelPressure = channel->channelPressure();
    s.polyPressure = channel->polyPressure (key);
    return s;
}
} // namespace quenvar
