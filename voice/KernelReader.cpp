#include "KernelReader.h"

#include "SincKernel.h"

#include <algorithm>

namespace quenvar
{
namespace
{
using namespace fixedpoint;

// The Catmull-Rom cubic through x[1] and x[2], with slopes taken from their
// neighbours, at `t` in [0, 1) past x[1].
float catmullRom (float x0, float x1, float x2, float x3, float t)
{
    return x1 + 0.5f * t * ((x2 - x0) + t * ((2.0f * x0 - 5.0f * x1 + 4.0f * x2 - x3) + t * (3.0f * (x1 - x2) + x3 - x0)));
}

struct Cubic
{
    static constexpr int taps = 4;
    static constexpr int before = 1;

    template <typename Frame>
    static float apply (const Frame* w, uint32_t fraction)
    {
        return catmullRom ((float) w[0], (float) w[1], (float) w[2], (float) w[3], fractionOf (fraction));
    }

    // As for linear reads, the frames are fetched in a pass of their own
    // and the curve computed over plain arrays, which vectorises.
    static void run (Frames<false> frames, Fixed position, Fixed step, float* out, int n)
    {
        constexpr int chunk = 64;
        int16_t x0[chunk], x1[chunk], x2[chunk], x3[chunk];

        for (int start = 0; start < n; start += chunk)
        {
            const int m = std::min (chunk, n - start);
            const auto firstFraction = (uint32_t) position;
            for (int i = 0; i < m; ++i)
            {
                const int16_t* w = frames.samples + (int32_t) (position >> 32) - before;
                x0[i] = w[0];
                x1[i] = w[1];
                x2[i] = w[2];
                x3[i] = w[3];
                position += step;
            }

            float* const o = out + start;
            for (int i = 0; i < m; ++i)
                o[i] = catmullRom (x0[i], x1[i], x2[i], x3[i], fractionOf (firstFraction + (uint32_t) i * (uint32_t) step));
        }
    }

    static void run (Frames<true> frames, Fixed position, Fixed step, float* out, int n)
    {
        for (int i = 0; i < n; ++i, position += step)
        {
            const auto frame = (int32_t) (position >> 32) - before;
            const float w[taps] = { frames.at (frame), frames.at (frame + 1), frames.at (frame + 2), frames.at (frame + 3) };
            out[i] = apply (w, (uint32_t) position);
        }
    }
};

struct Sinc
{
    static constexpr int taps = SincKernel::taps;
    static constexpr int before = SincKernel::before;

    template <typename Frame>
    static float apply (const Frame* w, uint32_t fraction)
    {
        return SincKernel::apply (w, fraction);
    }

    static void run (Frames<false> frames, Fixed position, Fixed step, float* out, int n)
    {
        for (int i = 0; i < n; ++i, position += step)
            out[i] = SincKernel::apply (frames.samples + (int32_t) (position >> 32) - before, (uint32_t) position);
    }

    static void run (Frames<true> frames, Fixed position, Fixed step, float* out, int n)
    {
        for (int i = 0; i < n; ++i, position += step)
        {
            const auto frame = (int32_t) (position >> 32) - before;
            float w[taps];
            for (int k = 0; k < taps; ++k)
                w[k] = frames.at (frame + k);
            out[i] = SincKernel::apply (w, (uint32_t) position);
        }
    }
};

// The stored frame that stands for frame `wanted` of the sound heard around
// `frame`, the position's own (see KernelReader).
int32_t storedFrame (const Region& r, bool looping, int32_t frame, int32_t wanted)
{
    if (looping)
    {
        const int32_t loopLength = r.loopEnd - r.loopStart;
        if (wanted >= r.loopEnd)
            wanted = r.loopStart + (wanted - r.loopStart) % loopLength;
        else if (wanted < r.loopStart && frame >= r.loopStart)
            wanted = r.loopEnd - 1 - (r.loopStart - 1 - wanted) % loopLength;
    }
    return std::clamp (wanted, (int32_t) 0, r.length - 1);
}

template <typename Kernel, bool deep>
int readRuns (const Region& r, Frames<deep> frames, bool looping, Fixed& position, Fixed step, float* out, int count)
{
    constexpr int after = Kernel::taps - 1 - Kernel::before;
    // The end of the stretch being played: where the read wraps or stops.
    const int32_t last = looping ? r.loopEnd : r.length;
    const Fixed end = toFixed (last);
    const Fixed loopStart = toFixed (r.loopStart);
    const Fixed loopLength = end - loopStart;
    // Positions from which on a kernel reaches past the stretch's end.
    const Fixed reachesEnd = toFixed (last - after);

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

        const auto frame = (int32_t) (pos >> 32);
        // Inside the loop, the sound before the loop start is its end.
        const bool inLoop = looping && frame >= r.loopStart;
        const int32_t first = inLoop ? r.loopStart : 0;
        // A run from before the loop stops at its start, where the frames
        // the kernel reaches back to change.
        const Fixed runEnd = looping && ! inLoop ? std::min (reachesEnd, loopStart) : reachesEnd;
        if (pos >= toFixed (first + Kernel::before) && pos < runEnd)
        {
            const int n = samplesWithin (runEnd - pos, step, count - done);
            Kernel::run (frames, pos, step, out + done, n);
            pos += (Fixed) n * step;
            done += n;
        }
        else
        {
            float window[Kernel::taps];
            for (int k = 0; k < Kernel::taps; ++k)
                window[k] = frames.at (storedFrame (r, looping, frame, frame - Kernel::before + k));
            out[done++] = Kernel::apply (window, (uint32_t) pos);
            pos += step;
        }
    }
    position = pos;
    return done;
}

template <typename Kernel>
int readWith (const Region& r, const int16_t* samples, bool looping, Fixed& position, Fixed step, float* out, int count)
{
    const uint8_t* const lowBytes = r.synthesis.lowBytes;
    return lowBytes != nullptr ? readRuns<Kernel> (r, Frames<true> { samples, lowBytes }, looping, position, step, out, count)
                               : readRuns<Kernel> (r, Frames<false> { samples, nullptr }, looping, position, step, out, count);
}
} // namespace

int KernelReader::read (const Region& r, const int16_t* samples, bool looping, Fixed& position, Fixed step, float* out, int count, Interpolation interpolation) noexcept
{
    // A loop of no length is no loop.
    looping = looping && r.loopEnd > r.loopStart;
    return interpolation == Interpolation::sinc ? readWith<Sinc> (r, samples, looping, position, step, out, count)
                                                : readWith<Cubic> (r, samples, looping, position, step, out, count);
}
} // namespace quenvar
