#include "SampleReader.h"

#include <cmath>
#include <cstdint>

namespace quenvar
{
int SampleReader::read (const Region& r, bool looping, double& position, double step, float* out, int count) noexcept
{
    const int16_t* const samples = r.samples;
    const double length = r.length;
    const double loopStart = r.loopStart;
    const double loopEnd = r.loopEnd;
    const double loopLength = loopEnd - loopStart;

    double pos = position;
    int i = 0;
    for (; i < count; ++i)
    {
        if (looping && pos >= loopEnd)
            pos = loopLength > 0.0 ? loopStart + std::fmod (pos - loopStart, loopLength) : loopStart;

        if (pos >= length)
        {
            if (! looping)
                break;
            pos = loopStart;
        }

        const auto frame = (int32_t) pos;
        float x = samples[frame];
        if (frame + 1 < r.length)
            x += ((float) samples[frame + 1] - x) * (float) (pos - frame);
        out[i] = x;

        pos += step;
    }
    position = pos;
    return i;
}
} // namespace quenvar
