#include "TrackEnd.h"

namespace quenvar::render
{
namespace
{
// A variable-length quantity of at most four bytes, as in the file format.
bool skipVariableLength (const uint8_t* data, size_t size, size_t& pos, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (pos >= size)
            return false;
        const auto byte = data[pos++];
        value = (value << 7) | (byte & 0x7fu);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Bytes after the status byte of a channel or system message (as JUCE
// counts them for the system ones, which have no place in a file).
size_t dataBytesAfter (uint8_t status)
{
    switch (status & 0xf0)
    {
        case 0xc0:
        case 0xd0:
            return 1;
        case 0xf0:
            return status == 0xf2 ? 2 : ((status == 0xf1 || status == 0xf3) ? 1 : 0);
        default:
            return 2;
    }
}

// A meta event or SysEx: a length, then that many bytes. True when it was
// the end-of-track event.
bool skipLengthPrefixed (const uint8_t* data, size_t size, size_t& pos, uint8_t status, bool& ok)
{
    uint8_t metaType = 0;
    if (status == 0xff)
    {
        if (pos >= size)
            return ok = false;
        metaType = data[pos++];
    }
    uint32_t length = 0;
    ok = skipVariableLength (data, size, pos, length);
    if (! ok || length > size - pos)
        return ok = false;
    pos += length;
    return status == 0xff && metaType == 0x2f;
}
} // namespace

size_t findTrackEnd (const uint8_t* data, size_t size, size_t start)
{
    size_t pos = start;
    uint8_t runningStatus = 0;
    while (pos < size)
    {
        const size_t eventStart = pos;
        uint32_t delta = 0;
        if (! skipVariableLength (data, size, pos, delta) || pos >= size)
            return pos >= size ? size : eventStart;

        uint8_t status = data[pos];
        if (status >= 0x80)
            ++pos;
        else if (runningStatus == 0)
            return eventStart;
        else
            status = runningStatus;

        if (status == 0xff || status == 0xf0 || status == 0xf7)
        {
            bool ok = true;
            const bool endOfTrack = skipLengthPrefixed (data, size, pos, status, ok);
            if (! ok)
                return size;
            if (endOfTrack)
                return pos;
            continue;
        }

        const auto dataBytes = dataBytesAfter (status);
        if (dataBytes > size - pos)
            return size;
        pos += dataBytes;
        if (status < 0xf0)
            runningStatus = status;
    }
    return size;
}
} // namespace quenvar::render
