#include "SampleReader.h"

#include "FixedPosition.h"
#include "KernelReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenvar
{
namespace
{
using namespace fixedpoint;

// n samples from `position`, every one with a next frame to lean towards.
// Fetching the frames is the one part that cannot be done in vector
// registers (no gather before AVX2), so it is a pass of its own; the
// interpolation then runs over plain arrays and vectorises. The fraction
// follows the position's low 32 bits, which wrap just as they do in the
// 64-bit sum.
void interpolate (Frames<false> frames, Fixed position, Fixed step, float* out, int n)
{
    constexpr int chunk = 64;
    int16_t here[chunk], next[chunk];

    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        const auto firstFraction = (uint32_t) position;
        for (int i = 0; i < m; ++i)
        {
            const auto frame = (int32_t) (position >> 32);
            here[i] = frames.samples[frame];
            next[i] = frames.samples[frame + 1];
            position += step;
        }

        float* const o = out + start;
        for (int i = 0; i < m; ++i)
        {
            const float x = here[i];
            const float t = fractionOf (firstFraction + (uint32_t) i * (uint32_t) step);
            o[i] = x + ((float) next[i] - x) * t;
        }
    }
}

// The same for 24-bit frames, rarer and not worth a vector pass.
void interpolate (Frames<true> frames, Fixed position, Fixed step, float* out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const auto frame = (int32_t) (position >> 32);
        const float x = frames.at (frame);
        out[i] = x + (frames.at (frame + 1) - x) * fractionOf ((uint32_t) position);
        position += step;
    }
}

template <bool deep>
int readRuns (const Region& r, Frames<deep> frames, bool looping, Fixed& position, Fixed step, float* out, int count)
{
    // Where the read wraps (looping) or stops, and from where on a frame has
    // no next one to interpolate towards (the recording's last frame: a loop
    // that ends there holds its last frame rather than lean towards the
    // loop start).
    const Fixed end = toFixed (looping ? r.loopEnd : r.length);
    const Fixed loopStart = toFixed (r.loopStart);
    const Fixed loopLength = end - loopStart;
    const Fixed paired = std::min (end, toFixed (r.length - 1));

    Fixed pos = position;
    int done = 0;
    while (done < count)
    {
        if (pos >= end)
        {
            if (! looping)
                break;
            pos = wrappedIntoLoop (pos, loopStart, loopLength);
        }

        if (pos < paired)
        {
            const int n = samplesWithin (paired - pos, step, count - done);
            interpolate (frames, pos, step, out + done, n);
            pos += (Fixed) n * step;
            done += n;
        }
        else
        {
            out[done++] = frames.at ((int32_t) (pos >> 32));
            pos += step;
        }
    }
    position = pos;
    return done;
}
} // namespace

int SampleReader::read (const Region& r,
                        bool looping,
                        double& position,
                        double step,
                        float* out,
                        int count,
                        Interpolation interpolation) noexcept
{
    Fixed pos = toFixed (position);
    const Fixed fixedStep = toFixed (step);
    const uint8_t* const lowBytes = r.synthesis.lowBytes;

    int done = 0;
    if (interpolation != Interpolation::linear)
        done = KernelReader::read (r, looping, pos, fixedStep, out, count, interpolation);
    else if (lowBytes != nullptr)
        done = readRuns (r, Frames<true> { r.samples, lowBytes }, looping, pos, fixedStep, out, count);
    else
        done = readRuns (r, Frames<false> { r.samples, nullptr }, looping, pos, fixedStep, out, count);

    position = (double) pos / fixedOne;
    return done;
}
} // namespace quenvar
