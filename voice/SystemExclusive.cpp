#include "SystemExclusive.h"

#include <array>
#include <cstddef>

namespace quenvar
{
namespace
{
template <size_t size>
bool matches (const uint8_t* data, int numBytes, const std::array<int, size>& pattern) noexcept
{
    if (numBytes != (int) size)
        return false;
    for (size_t i = 0; i < size; ++i)
        if (pattern[i] >= 0 && data[i] != pattern[i])
            return false;
    return true;
}

// GS numbers its parts from the rhythm part: 0 is channel 10, 1..9 are
// channels 1..9, 10..15 are channels 11..16.
int channelOfGsPart (int part) noexcept
{
    if (part == 0)
        return 10;
    return part <= 9 ? part : part + 1;
}
} // namespace

// -1 stands for any byte: the device number of an XG message, the device
// of a universal one (7F, "all", in practice), the GS checksum.
SystemExclusive SystemExclusive::read (const uint8_t* data, int numBytes) noexcept
{
    SystemExclusive message;
    if (data == nullptr || numBytes < 2 || data[0] != 0xf0)
        return message;

    const bool gm1 = matches<6> (data, numBytes, { 0xf0, 0x7e, -1, 0x09, 0x01, 0xf7 });
    const bool gm2 = matches<6> (data, numBytes, { 0xf0, 0x7e, -1, 0x09, 0x03, 0xf7 });
    const bool gs = matches<11> (data, numBytes, { 0xf0, 0x41, -1, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, -1, 0xf7 });
    const bool xg = matches<9> (data, numBytes, { 0xf0, 0x43, -1, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 })
                    && (data[2] & 0xf0) == 0x10;
    if (gm1 || gm2 || gs || xg)
    {
        message.kind = Kind::reset;
        return message;
    }

    if (matches<11> (data, numBytes, { 0xf0, 0x41, -1, 0x42, 0x12, 0x40, -1, 0x15, -1, -1, 0xf7 })
        && (data[6] & 0xf0) == 0x10)
    {
        message.kind = Kind::rhythmPart;
        message.channel = channelOfGsPart (data[6] & 0x0f);
        message.drums = data[8] != 0;
    }
    return message;
}
} // namespace quenvar
