/*
 * Reads the number after "VmRSS:" in /proc/self/status on Linux; elsewhere, or when no such line
 * is found, it returns -1.
 */
#include "ResidentMemory.h"

namespace quenvar::validate
{
juce::int64 residentKilobytes()
{
#if JUCE_LINUX
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
#endif
    return -1;
}
} // namespace quenvar::validate
