#pragma once

#include <cstdint>

namespace quenvar
{
// A filter's angle per sample (2 pi cutoff / rate) with its sine and cosine,
// worked out from log2 of the angle, as a voice's filter needs them at every
// control block while its cutoff moves. A table at 48 angles per octave,
// spanning every cutoff a filter uses at rates up to 384 kHz, holds each
// row's angle, sine and cosine to a double's precision; between rows the
// angle grows by at most 1.5 %, so the last few terms of short series (e^x
// from the row's angle, then sine and cosine of the difference) carry the
// rest to about 10^-15 of the values. The table is built while the program
// loads, so the audio thread never meets a first-use guard.
struct CutoffAngles
{
    struct Angle
    {
        double angle, sine, cosine;
    };

    static constexpr int rowsPerOctave = 48;
    // log2 of the table's first angle: 2^-12, below the lowest cutoff a
    // filter uses (1500 cents, 19.4 Hz) at 384 kHz.
    static constexpr double lowestLog2 = -12.0;

    // Whether `log2Angle` lies within the table (up to 2 pi 0.45, the
    // highest angle a filter uses).
    static bool covers (double log2Angle) noexcept { return log2Angle >= lowestLog2 && log2Angle <= highestLog2; }

    // The angle 2^log2Angle with its sine and cosine, for a `log2Angle` the
    // table covers.
    static Angle at (double log2Angle) noexcept
    {
        const double rows = (log2Angle - lowestLog2) * rowsPerOctave;
        const auto row = (int32_t) rows; // not negative: truncation is the floor
        const Row& r = table[row];
        // e^x - 1 for x = (the part between rows) * ln 2 < 0.0145.
        const double x = (rows - (double) row) * (0.6931471805599453 / rowsPerOctave);
        const double x2 = x * x;
        const double grown = x * ((1.0 + x * (1.0 / 2.0)) + x2 * ((1.0 / 6.0 + x * (1.0 / 24.0)) + x2 * (1.0 / 120.0 + x * (1.0 / 720.0))));
        // The difference from the row's angle, at most 0.042.
        const double d = r.angle * grown;
        const double d2 = d * d, d4 = d2 * d2;
        const double sine = d * ((1.0 - d2 * (1.0 / 6.0)) + d4 * (1.0 / 120.0 - d2 * (1.0 / 5040.0))); // sin d
        const double cosineLess1 = d2 * ((-1.0 / 2.0 + d2 * (1.0 / 24.0)) + d4 * (-1.0 / 720.0 + d2 * (1.0 / 40320.0))); // cos d - 1
        return { r.angle + d, r.sine + (r.sine * cosineLess1 + r.cosine * sine), r.cosine + (r.cosine * cosineLess1 - r.sine * sine) };
    }

    static const double highestLog2;

private:
    struct Row
    {
        double angle, sine, cosine;
    };
    static const Row* const table;
};
} // namespace quenvar
