#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quenvar
{
// Powers of two, sines and cosines for what a voice works out once per
// control block (pitch factors, cutoffs, filter coefficients), by short
// polynomials inlined where they are used instead of library calls. Their
// relative error stays below 10^-11 over the ranges voices use (a
// hundred-millionth of a cent in pitch), far below anything heard. The
// polynomials are summed as a tree of pairs (Estrin's scheme) rather than
// term after term, since the voice waits on the result: a few multiply-adds
// deep instead of one per term.
struct ControlMath
{
    // 2^x. Beyond a double's exponents (a bank's modulators can sum to any
    // amount) x is held at their ends, which as a float gain are 0 and
    // infinity, as the library's are.
    static double exp2 (double x) noexcept
    {
        x = std::clamp (x, -1022.0, 1023.0);
        // x = whole + f, f within half a unit of 0; 2^f = e^(f ln 2) by its
        // series to the 9th power (the first term left out is below 10^-11).
        const double whole = nearest (x);
        const double y = (x - whole) * 0.6931471805599453;
        const double y2 = y * y, y4 = y2 * y2;
        const double low = eightTerms (inverseFactorial, y, y2, y4);
        const double high = inverseFactorial[8] + inverseFactorial[9] * y;
        return (low + high * (y4 * y4)) * powerOfTwo ((int32_t) whole);
    }

    // The most one level in a voice may raise a recording. Banks ask for far
    // less (a SoundFont's attenuation only lowers, an SFZ volume tops out at
    // a few decibels), but a damaged or mistyped one can ask for anything:
    // past about 770 dB a float gain is infinite, and infinity times a
    // silent sample is NaN, which the room then keeps for good. Held here,
    // every gain stays finite.
    static constexpr double largestGainDecibels = 120.0;

    // 10^(decibels / 20), at most largestGainDecibels.
    static double decibelsToGain (double decibels) noexcept
    {
        return exp2 (std::min (decibels, largestGainDecibels) * (3.321928094887362 / 20.0));
    }

    struct SineCosine
    {
        double sine, cosine;
    };

    // sin and cos of an angle between 0 and pi. Worked out on half the
    // angle by their series to the 15th and 16th powers (the first terms
    // left out are below 10^-12 there), then doubled.
    static SineCosine sineCosine (double angle) noexcept
    {
        // sin h / h and cos h are series in -h^2.
        constexpr double sineTerms[8] = { 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0 };
        constexpr double cosineTerms[8] = { 1.0, -1.0 / 2.0, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0, -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0 };
        constexpr double lastCosineTerm = 1.0 / 20922789888000.0;

        const double half = angle * 0.5;
        const double s = half * half, s2 = s * s, s4 = s2 * s2;
        const double sine = half * eightTerms (sineTerms, s, s2, s4);
        const double cosine = eightTerms (cosineTerms, s, s2, s4) + lastCosineTerm * (s4 * s4);
        // sin 2h = 2 sin h cos h; cos 2h = 1 - 2 sin^2 h.
        return { 2.0 * sine * cosine, 1.0 - 2.0 * sine * sine };
    }

private:
    // 1 / k! for k = 0..9.
    static constexpr double inverseFactorial[10] = { 1.0, 1.0, 1.0 / 2.0, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0, 1.0 / 5040.0, 1.0 / 40320.0, 1.0 / 362880.0 };

    // c[0] + c[1] x + ... + c[7] x^7, given x^2 and x^4.
    static double eightTerms (const double* c, double x, double x2, double x4) noexcept
    {
        const double low = (c[0] + c[1] * x) + (c[2] + c[3] * x) * x2;
        const double high = (c[4] + c[5] * x) + (c[6] + c[7] * x) * x2;
        return low + high * x4;
    }

    // Rounded to the nearest whole number (|x| well below 2^51).
    static double nearest (double x) noexcept
    {
        constexpr double shift = 6755399441055744.0; // 1.5 * 2^52
        return (x + shift) - shift;
    }

    // 2^n for n within the normal range of a double.
    static double powerOfTwo (int32_t n) noexcept
    {
        const uint64_t bits = (uint64_t) (n + 1023) << 52;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
};
} // namespace quenvar
