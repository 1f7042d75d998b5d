#pragma once

#include <cstdint>

namespace quenvar
{
// The windowed-sinc interpolation kernel: eight frames around the position
// (three before its own frame, four after), weighted by a sinc low-pass at
// 0.45 of the recording's rate under a Kaiser window (beta 7). Against
// linear interpolation's images at -25 to -50 dB below the partial that
// makes them, this one's stay near -80 dB for partials up to a fifth of the
// recording's rate, and the band up to there passes within 0.03 dB.
//
// The weights are tabulated once, at load time, at 256 fractions of a frame,
// with the step to the next fraction, so a read interpolates between two
// table rows and the position's fraction is followed to 2^-32 of a frame.
// Every row sums to exactly one, so a constant recording reads as itself.
struct SincKernel
{
    static constexpr int taps = 8;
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
