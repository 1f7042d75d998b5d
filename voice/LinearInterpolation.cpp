#include "LinearInterpolation.h"

#include "VectorUnits.h"

#include <algorithm>

#include <immintrin.h>

namespace quenvar
{
using namespace fixedpoint;

void LinearInterpolation::read (const int16_t* samples, int32_t length, Fixed position, Fixed step, float* out, int count) noexcept
{
    if (VectorUnits::haveAvx2())
        readVectorised (samples, length, position, step, out, count);
    else
        readSerially (samples, position, step, out, count);
}

// Fetching the frames is the one part that cannot be done in vector
// registers without a gather, so it is a pass of its own; the interpolation
// then runs over plain arrays and vectorises. The fraction follows the
// position's low 32 bits, which wrap just as they do in the 64-bit sum.
void LinearInterpolation::readSerially (const int16_t* samples, Fixed position, Fixed step, float* out, int count) noexcept
{
    constexpr int chunk = 64;
    int16_t here[chunk], next[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        const auto firstFraction = (uint32_t) position;
        for (int i = 0; i < m; ++i)
        {
            const auto frame = (int32_t) (position >> 32);
            here[i] = samples[frame];
            next[i] = samples[frame + 1];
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

namespace
{
constexpr int lanes = 8;

// Eight samples' positions as whole frames and 32-bit fractions in vector
// lanes, the fraction carried into the frame when it passes 2^32.
struct LanePositions
{
    __m256i frames, fractions;
};

// Lane k holds k steps, k = 0..7, worked out in vector registers: k times
// the step's fraction as 64-bit products (its carry into whole frames in
// their high halves), plus k times its whole frames.
__attribute__ ((target ("avx2"))) LanePositions stepsAlong (Fixed step) noexcept
{
    const __m256i fraction = _mm256_set1_epi64x ((int64_t) (uint32_t) step);
    // Lanes in the order 0, 1, 4, 5 and 2, 3, 6, 7, so that picking the
    // halves of both (per 128-bit half) gives 0..7 in order.
    const __m256i first = _mm256_mul_epu32 (_mm256_setr_epi64x (0, 1, 4, 5), fraction);
    const __m256i second = _mm256_mul_epu32 (_mm256_setr_epi64x (2, 3, 6, 7), fraction);
    const __m256 firstHalves = _mm256_castsi256_ps (first), secondHalves = _mm256_castsi256_ps (second);
    const __m256i carried = _mm256_castps_si256 (_mm256_shuffle_ps (firstHalves, secondHalves, 0xdd)); // high halves
    const __m256i fractions = _mm256_castps_si256 (_mm256_shuffle_ps (firstHalves, secondHalves, 0x88)); // low halves
    const __m256i wholes = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32 ((int32_t) (step >> 32)));
    return { _mm256_add_epi32 (wholes, carried), fractions };
}

// a + b per lane, the fractions' sum wrapping past 2^32 carried into the
// frames. Unsigned comparison through signed: both sides with the top bit
// flipped (the comparison gives -1 where the sum wrapped).
__attribute__ ((target ("avx2"))) LanePositions added (LanePositions a, LanePositions b) noexcept
{
    const __m256i top = _mm256_set1_epi32 (INT32_MIN);
    const __m256i sum = _mm256_add_epi32 (a.fractions, b.fractions);
    const __m256i carry = _mm256_cmpgt_epi32 (_mm256_xor_si256 (b.fractions, top), _mm256_xor_si256 (sum, top));
    return { _mm256_sub_epi32 (_mm256_add_epi32 (a.frames, b.frames), carry), sum };
}

// here + (next - here) * fraction, as the serial version rounds it: no
// fused multiply-add.
__attribute__ ((target ("avx2"))) __m256 between (__m256 here, __m256 next, __m256i fractions) noexcept
{
    const __m256 t = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srli_epi32 (fractions, 1)), _mm256_set1_ps (1.0f / 2147483648.0f));
    return _mm256_add_ps (here, _mm256_mul_ps (_mm256_sub_ps (next, here), t));
}

// Eight frames from `frames` on, as floats.
__attribute__ ((target ("avx2"))) __m256 window (const int16_t* frames) noexcept
{
    return _mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames))));
}

// For a step of at most `span` / 8 frames (span 8 or 16): the eight samples
// of a stride read frames within `span` of the first one, so `span` + 1
// frames loaded as they lie are rearranged in registers instead of being
// gathered one by one (a gather costs about as much as eight loads).
template <int span>
__attribute__ ((target ("avx2"))) void readWindows (const int16_t* samples, Fixed position, Fixed step, float* out, int count) noexcept
{
    const LanePositions along = stepsAlong (step);
    const Fixed stride = (Fixed) lanes * step;
    for (int i = 0; i < count; i += lanes)
    {
        const int16_t* const first = samples + (position >> 32);
        const auto start = _mm256_set1_epi32 ((int32_t) (uint32_t) position);
        const LanePositions at = added ({ _mm256_setzero_si256(), start }, along);
        // The permutation reads each lane's low three bits.
        __m256 here = _mm256_permutevar8x32_ps (window (first), at.frames);
        __m256 next = _mm256_permutevar8x32_ps (window (first + 1), at.frames);
        if constexpr (span == 16)
        {
            const __m256 beyond = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (at.frames, _mm256_set1_epi32 (7)));
            here = _mm256_blendv_ps (here, _mm256_permutevar8x32_ps (window (first + 8), at.frames), beyond);
            next = _mm256_blendv_ps (next, _mm256_permutevar8x32_ps (window (first + 9), at.frames), beyond);
        }
        _mm256_storeu_ps (out + i, between (here, next, at.fractions));
        position += stride;
    }
}

// For any step: each frame and the one after it fetched as one 32-bit word
// by a gather.
__attribute__ ((target ("avx2"))) void readGathered (const int16_t* samples, Fixed position, Fixed step, float* out, int count) noexcept
{
    const int16_t* const first = samples + (position >> 32);
    const Fixed fraction = (Fixed) (uint32_t) position;
    LanePositions at = added ({ _mm256_setzero_si256(), _mm256_set1_epi32 ((int32_t) fraction) }, stepsAlong (step));
    const Fixed strideSteps = (Fixed) lanes * step;
    const LanePositions stride { _mm256_set1_epi32 ((int32_t) (strideSteps >> 32)), _mm256_set1_epi32 ((int32_t) (uint32_t) strideSteps) };
    for (int i = 0; i < count; i += lanes)
    {
        const __m256i pairs = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (first), at.frames, 2);
        const __m256 here = _mm256_cvtepi32_ps (_mm256_srai_epi32 (_mm256_slli_epi32 (pairs, 16), 16));
        const __m256 next = _mm256_cvtepi32_ps (_mm256_srai_epi32 (pairs, 16));
        _mm256_storeu_ps (out + i, between (here, next, at.fractions));
        at = added (at, stride);
    }
}
} // namespace

void LinearInterpolation::readVectorised (const int16_t* samples, int32_t length, Fixed position, Fixed step, float* out, int count) noexcept
{
    const int whole = count & ~(lanes - 1);
    // What is left past the last whole stride first, so that the strides
    // are the last work (control blocks leave nothing over).
    if (whole < count)
        readSerially (samples, position + (Fixed) whole * step, step, out + whole, count - whole);
    if (whole == 0)
        return;

    // The windows of the last stride (`span` + 1 frames from its first)
    // must lie within the recording.
    const Fixed lastStride = position + (Fixed) (whole - lanes) * step;
    const auto windowsEnd = [lastStride] (int span)
    { return (lastStride >> 32) + span + 1; };
    constexpr Fixed frame = (Fixed) 1 << 32;
    if (step <= frame && windowsEnd (8) <= length)
        readWindows<8> (samples, position, step, out, whole);
    else if (step <= 2 * frame && windowsEnd (16) <= length)
        readWindows<16> (samples, position, step, out, whole);
    else
        readGathered (samples, position, step, out, whole);
}
} // namespace quenvar
