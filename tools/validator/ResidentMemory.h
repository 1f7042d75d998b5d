#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::validate
{
// The process's resident memory in kilobytes (VmRSS), to tell a long run
// that leaks from one that does not; -1 where the system does not say.
juce::int64 residentKilobytes();
} // namespace quenvar::validate
