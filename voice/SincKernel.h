#pragma once

#include <cstdint>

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
// The weights are tabulated once, at load time, at 256 fractions of a frame,
// with the step to the next fraction, so a read interpolates between two
// table rows and the position's fraction is followed to 2^-32 of a frame.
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
    // window[0..taps).
    template <typename Frame>
    static float apply (const Frame* window, uint32_t fraction) noexcept
    {
        const Phase& row = table()[fraction >> (32 - phaseBits)];
        // The fraction between this row and the next, exact in a float.
        const float within = (float) (int32_t) (fraction & ((1u << (32 - phaseBits)) - 1)) * (1.0f / (float) (1u << (32 - phaseBits)));
        // Four running sums, so the compiler may keep them in one vector
        // register without reordering any float addition.
        float sum[4] = {};
        for (int k = 0; k < taps; k += 4)
            for (int j = 0; j < 4; ++j)
                sum[j] += (row.weight[k + j] + within * row.slope[k + j]) * (float) window[k + j];
        return (sum[0] + sum[2]) + (sum[1] + sum[3]);
    }

    // The rows, built before the program's first use of them.
    static const Phase* table() noexcept;
};
} // namespace quenvar
