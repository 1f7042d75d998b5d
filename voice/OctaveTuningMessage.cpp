/*
 * Parses a scale/octave tuning SysEx into twelve per-class cent offsets and a channel bitmap. One
 * static read checks the framing, the header and the form byte, requires the exact length for that
 * form, then decodes the bitmap and the values. A false return leaves the message partly written
 * or untouched.
 */
#include "OctaveTuningMessage.h"

namespace quenvar
{
namespace
{
constexpr uint8_t sysExStart = 0xf0, sysExEnd = 0xf7;
constexpr uint8_t nonRealTime = 0x7e, realTime = 0x7f, tuningStandard = 0x08;
constexpr uint8_t oneByteForm = 0x08, twoByteForm = 0x09;
constexpr int headerLength = 8; // F0, universal, device, 08, form, three bitmap bytes
} // namespace

bool OctaveTuningMessage::read (const uint8_t* data, int numBytes, OctaveTuningMessage& message) noexcept
{
    if (data == nullptr || numBytes < headerLength + 1 || data[0] != sysExStart || data[numBytes - 1] != sysExEnd)
        return false;
    // Byte 2, the device, is never compared.
    if ((data[1] != nonRealTime && data[1] != realTime) || data[3] != tuningStandard)
        return false;

    const bool twoBytes = data[4] == twoByteForm;
    if (! twoBytes && data[4] != oneByteForm)
        return false;
    const int bytesPerClass = twoBytes ? 2 : 1;
    // The length is exact: 8+12+1 = 21 bytes in the one-byte form, 8+24+1 = 33 in the two-byte
    // form.
    if (numBytes != headerLength + 12 * bytesPerClass + 1)
        return false;

    // Channels 15-16, 8-14, then 1-7, each byte's bit 0 the lowest.
    message.channels = (uint16_t) (((data[5] & 0x03) << 14) | ((data[6] & 0x7f) << 7) | (data[7] & 0x7f));
    const uint8_t* values = data + headerLength;
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
    {
        if (twoBytes)
        {
            const int value = ((values[2 * pitchClass] & 0x7f) << 7) | (values[2 * pitchClass + 1] & 0x7f);
            // A value of 0 gives -100 cents, 8192 gives 0, and 16383 gives about +99.99.
            message.cents[(std::size_t) pitchClass] = (float) (value - 8192) * 100.0f / 8192.0f;
        }
        else
        {
            // 64 gives 0 cents, 0 gives -64, and 127 gives +63.
            message.cents[(std::size_t) pitchClass] = (float) ((values[pitchClass] & 0x7f) - 64);
        }
    }
    return true;
}
} // namespace quenvar
