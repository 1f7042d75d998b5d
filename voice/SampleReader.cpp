#include "SampleReader.h"

#include "FixedPosition.h"
#include "KernelReader.h"
#include "LinearInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenvar
{
namespace
{
using namespace fixedpoint;

// n samples from `position`, every one with a next frame to lean towards.
void interpolate (Frames<false> frames, int32_t length, Fixed position, Fixed step, float* out, int n)
{
    LinearInterpolation::read (frames.samples, length, position, step, out, n);
}

// The same for 24-bit frames, rarer and not worth a vector pass.
void interpolate (Frames<true> frames, int32_t, Fixed position, Fixed step, float* out, int n)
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
    // Nearly every run lies wholly before the loop's end: one read, with
    // none of the wrapping and splitting below.
    if (pos < paired && (Fixed) (count - 1) * step < paired - pos)
    {
        interpolate (frames, r.length, pos, step, out, count);
        position = pos + (Fixed) count * step;
        return count;
    }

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
            interpolate (frames, r.length, pos, step, out + done, n);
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
    const int done = read (r, looping, pos, toFixed (step), out, count, interpolation);
    position = (double) pos / fixedOne;
    return done;
}

int SampleReader::read (const Region& r,
                        bool looping,
                        Fixed& position,
                        Fixed step,
                        float* out,
                        int count,
                        Interpolation interpolation) noexcept
{
    if (interpolation != Interpolation::linear)
        return KernelReader::read (r, looping, position, step, out, count, interpolation);
    if (r.synthesis.lowBytes != nullptr)
        return readRuns (r, Frames<true> { r.samples, r.synthesis.lowBytes }, looping, position, step, out, count);
    return readRuns (r, Frames<false> { r.samples, nullptr }, looping, position, step, out, count);
}
} // namespace quenvar
