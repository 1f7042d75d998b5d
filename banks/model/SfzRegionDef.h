#pragma once

#include "banks/model/Region.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// An SFZ region as parsed, before its sample file is decoded. The sample
// fields of `region` (samples, length, loop points, sample rate) are filled
// in only when the instrument is built.
struct SfzRegionDef
{
    Region region;
    juce::String samplePath; // absolute path of the sample file
    int64_t offset = 0;      // first frame used
    int64_t end = -1;        // last frame used, inclusive; -1 = the file's last
    int32_t loopMode = -1;   // -1 = not given: use the file's own loop if any
    int64_t loopStart = -1;  // first loop frame; -1 = take the file's
    int64_t loopEnd = -1;    // last loop frame, inclusive; -1 = take the file's
};
} // namespace quenvar
