#pragma once

#include <cstdint>
#include <vector>

namespace quenvar
{
// One decoded SFZ sample file, mono 16-bit, shared by every region of the
// bank that names the same file.
struct SampleBuffer
{
    std::vector<int16_t> samples;
    double sampleRate = 44100.0;
    int64_t loopStart = -1; // the file's own first loop, or -1
    int64_t loopEnd = -1;   // inclusive last loop frame, or -1
};
} // namespace quenvar
