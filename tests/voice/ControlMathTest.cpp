#include "voice/ControlMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;

// Over the ranges a voice uses them (pitch factors of a few octaves either
// way, cutoffs up to 2^14 times the lowest, filter angles from a few hertz
// to 0.45 of the rate), the polynomials stay within their stated error.
TEST (ControlMath, PowersOfTwoWithinTenToTheMinusElevenOfTheLibrary)
{
    double worst = 0.0;
    for (double x = -20.0; x <= 20.0; x += 0.000371)
        worst = std::max (worst, std::abs (ControlMath::exp2 (x) / std::exp2 (x) - 1.0));
    EXPECT_LT (worst, 1.0e-11);

    // Whole powers land exactly, so a pitch without modulation keeps its
    // step to the last bit.
    for (const int n : { -12, -1, 0, 1, 7, 13 })
        EXPECT_EQ (ControlMath::exp2 ((double) n), std::ldexp (1.0, n)) << n;

    EXPECT_NEAR (ControlMath::decibelsToGain (-6.0), std::pow (10.0, -6.0 / 20.0), 1.0e-12);
}

// A bank's modulators may sum to attenuations and pitch offsets far beyond
// any sensible range; the power must still be the library's limit (silence
// for a huge attenuation), never a garbage exponent.
TEST (ControlMath, PowersOfTwoBeyondTheDoublesRangeGoToZeroOrInfinity)
{
    for (const double x : { -1030.0, -5000.0, -1.0e9 })
    {
        EXPECT_GE (ControlMath::exp2 (x), 0.0) << x;
        EXPECT_EQ ((float) ControlMath::exp2 (x), 0.0f) << x;
    }
    EXPECT_EQ ((float) ControlMath::decibelsToGain (-100000.0), 0.0f);
    for (const double x : { 1030.0, 5000.0, 1.0e9 })
        EXPECT_TRUE (std::isinf ((float) ControlMath::exp2 (x))) << x;
}

TEST (ControlMath, SineAndCosineCloseToTheLibraryOverFilterAngles)
{
    struct Case
    {
        double from, to;
    };
    // Small angles (the lowest cutoff, 19.5 Hz, at 192 kHz is 6.4e-4), then
    // the range up to 0.45 of the rate, then on to pi.
    for (const auto& c : { Case { 5.0e-4, 1.0e-3 }, Case { 1.0e-3, 2.83 }, Case { 2.83, M_PI } })
    {
        double worstSine = 0.0, worstCosine = 0.0, worstOneLessCosine = 0.0;
        for (double angle = c.from; angle <= c.to; angle += (c.to - c.from) / 20000.0)
        {
            const auto [sine, cosine] = ControlMath::sineCosine (angle);
            worstSine = std::max (worstSine, std::abs (sine - std::sin (angle)));
            worstCosine = std::max (worstCosine, std::abs (cosine - std::cos (angle)));
            // What a low-pass's gain rests on: 1 - cos, for small angles
            // against its exact form 2 sin^2 (angle / 2).
            const double exact = 2.0 * std::pow (std::sin (angle / 2.0), 2.0);
            worstOneLessCosine = std::max (worstOneLessCosine, std::abs ((1.0 - cosine) / exact - 1.0));
        }
        SCOPED_TRACE (testing::Message() << "angles " << c.from << " to " << c.to);
        EXPECT_LT (worstSine, 1.0e-11);
        EXPECT_LT (worstCosine, 1.0e-10);
        EXPECT_LT (worstOneLessCosine, 1.0e-9);
    }
}
