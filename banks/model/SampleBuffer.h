#pragma once

#include <cstdint>
#include <vector>

namespace quenvar
{
// One decoded SFZ sample file, 16-bit, shared by every region of the bank
// that names the same file. A stereo file keeps both channels one after the
// other (every left frame, then every right frame), so that each channel is
// a plain run of frames that a voice reads like a mono sample.
struct SampleBuffer
{
    std::vector<int16_t> samples;
    int numChannels = 1; // 1 or 2
    double sampleRate = 44100.0;
    int64_t loopStart = -1; // the file's own first loop, or -1
    int64_t loopEnd = -1; // inclusive last loop frame, or -1

    int64_t numFrames() const { return (int64_t) samples.size() / numChannels; }
    const int16_t* channel (int index) const { return samples.data() + index * numFrames(); }
};
} // namespace quenvar
