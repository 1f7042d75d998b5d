#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenvar
{
// The windowed-sinc interpolation kernel: sixteen frames around the
// position (seven before its own frame, eight after), weighted by a sinc
// low-pass at 0.45 of the recording's rate under a Kaiser window (beta 10).
// Where linear interpolation leaves images 25 to 50 dB below a partial at a
// twentieth to a fifth of the recording's rate, this one leaves them about
// 100 dB below, and partials up to 0.3 of the rate pass within 0.05 dB.
// Shorter kernels either dull that band or leave images near -75 dB, no
// better than the cubic's on a recording played far above its pitch.
//
// The weights are tabulated once, at 256 fractions of a frame, with the
// step to the next fraction, so a read interpolates between two table rows
// and the position's fraction is followed to 2^-32 of a frame.
// Every row sums to exactly one, so a constant recording reads as itself.
struct SincKernel
{
    static constexpr int taps = 16;
    static constexpr int before = taps / 2 - 1; // frames read before the position's own
    static constexpr int phaseBits = 8;
    static constexpr int phases = 1 << phaseBits;

    struct alignas (64) Phase
    {
        float weight[taps];
        float slope[taps]; // to the next phase's weights
    };

    // The value at `fraction` (of 2^32) past window[before], from
    // window[0..taps): stored 16-bit frames, or frames already in floats.
    static float apply (const int16_t* window, uint32_t fraction) noexcept { return sum (window, fraction); }
    static float apply (const float* window, uint32_t fraction) noexcept { return sum (window, fraction); }

    // The rows, built on first use. A voice that reads by this kernel asks
    // for them when it is made, so the audio thread finds them built.
    static const Phase* table() noexcept;

private:
    // The fraction between a row and the next, exact in a float.
    static float within (uint32_t fraction) noexcept
    {
        constexpr uint32_t below = 1u << (32 - phaseBits);
        return (float) (int32_t) (fraction & (below - 1)) * (1.0f / (float) below);
    }

    // Four frames' weights times the frames, added lane by lane into four
    // running sums; the sums are then added pairwise. The plain version
    // adds in exactly the same order as the vector one.
    template <typename Frame>
    static float sum (const Frame* window, uint32_t fraction) noexcept
    {
        const Phase& row = table()[fraction >> (32 - phaseBits)];
        const float t = within (fraction);
#if defined(__SSE2__)
        const __m128 along = _mm_set1_ps (t);
        __m128 total = _mm_setzero_ps();
        for (int k = 0; k < taps; k += 4)
        {
            const __m128 weights = _mm_add_ps (_mm_load_ps (row.weight + k), _mm_mul_ps (along, _mm_load_ps (row.slope + k)));
            total = _mm_add_ps (total, _mm_mul_ps (weights, fourFrames (window + k)));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, total);
#else
        float lanes[4] = {};
        for (int k = 0; k < taps; k += 4)
            for (int j = 0; j < 4; ++j)
                lanes[j] += (row.weight[k + j] + t * row.slope[k + j]) * (float) window[k + j];
#endif
        return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    }

#if defined(__SSE2__)
    static __m128 fourFrames (const float* frames) noexcept
    {
        return _mm_loadu_ps (frames);
    }

    static __m128 fourFrames (const int16_t* frames) noexcept
    {
        // Each 16-bit frame into the top of a 32-bit lane, then shifted
        // down with its sign.
        const __m128i packed = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (frames));
        return _mm_cvtepi32_ps (_mm_srai_epi32 (_mm_unpacklo_epi16 (packed, packed), 16));
    }
#endif
};
} // namespace quenvar
