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

// Where a read stops (the loop's end while looping, else the recording's)
// and from where on a frame has no next one to interpolate towards (the
// recording's last frame: a loop that ends there holds its last frame
// rather than lean towards the loop start).
struct Ends
{
    Fixed end, paired;
};

inline Ends endsOf (const Region& r, bool looping)
{
    const Fixed end = toFixed (looping ? r.loopEnd : r.length);
    return { end, std::min (end, toFixed (r.length - 1)) };
}

// A read that meets an end on the way: split into runs, wrapped into the
// loop or stopped. Kept apart from the plain read, whose work per control
// block stays a few instructions.
template <bool deep>
__attribute__ ((noinline)) int readRuns (const Region& r, Frames<deep> frames, bool looping, Fixed& position, Fixed step, float* out, int count)
{
    const auto [end, paired] = endsOf (r, looping);
    const Fixed loopStart = toFixed (r.loopStart);
    const Fixed loopLength = end - loopStart;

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

template <bool deep>
inline int readFrames (const Region& r, Frames<deep> frames, bool looping, Fixed& position, Fixed step, float* out, int count)
{
    // Nearly every run lies wholly before the loop's end: one read, with
    // none of the wrapping and splitting.
    const Fixed pos = position;
    const Fixed paired = endsOf (r, looping).paired;
    if (pos < paired && (Fixed) (count - 1) * step < paired - pos)
    {
        position = pos + (Fixed) count * step;
        interpolate (frames, r.length, pos, step, out, count);
        return count;
    }
    return readRuns (r, frames, looping, position, step, out, count);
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
    const int done = read (r, looping, pos, toFixedStep (step), out, count, interpolation);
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
    return read (r, r.samples, looping, position, step, out, count, interpolation);
}

int SampleReader::read (const Region& r,
                        const int16_t* samples,
                        bool looping,
                        Fixed& position,
                        Fixed step,
                        float* out,
                        int count,
                        Interpolation interpolation) noexcept
{
    if (interpolation != Interpolation::linear)
        return KernelReader::read (r, samples, looping, position, step, out, count, interpolation);
    if (r.synthesis.lowBytes != nullptr)
        return readFrames (r, Frames<true> { samples, r.synthesis.lowBytes }, looping, position, step, out, count);
    return readFrames (r, Frames<false> { samples, nullptr }, looping, position, step, out, count);
}
} // namespace quenvar
