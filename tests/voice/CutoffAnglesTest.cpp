#include "voice/CutoffAngles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;

// Across the whole table, on rows, just beside them and between them, the
// angle, its sine and its cosine agree with the library's to about a
// double's precision: a filter set from the table is the filter the exact
// functions give.
TEST (CutoffAngles, AgreeWithTheExactFunctionsAcrossTheTable)
{
    const double step = 1.0 / CutoffAngles::rowsPerOctave;
    double worstAngle = 0.0, worstSine = 0.0, worstCosine = 0.0;
    int checked = 0;
    for (double row = CutoffAngles::lowestLog2; row <= CutoffAngles::highestLog2; row += step)
    {
        for (const double part : { 0.0, 1.0e-12, 0.25, 0.5, 0.999, 1.0 - 1.0e-12 })
        {
            const double log2Angle = std::min (row + part * step, CutoffAngles::highestLog2);
            ASSERT_TRUE (CutoffAngles::covers (log2Angle)) << log2Angle;
            const auto a = CutoffAngles::at (log2Angle);
            const double angle = std::exp2 (log2Angle);
            worstAngle = std::max (worstAngle, std::abs (a.angle - angle) / angle);
            // Sine and cosine relative to the larger of the two, as a filter's
            // coefficients weigh them.
            worstSine = std::max (worstSine, std::abs (a.sine - std::sin (angle)));
            worstCosine = std::max (worstCosine, std::abs (a.cosine - std::cos (angle)));
            ++checked;
        }
    }
    EXPECT_GT (checked, 3000);
    EXPECT_LT (worstAngle, 1.0e-14);
    EXPECT_LT (worstSine, 1.0e-14);
    EXPECT_LT (worstCosine, 1.0e-14);
}

TEST (CutoffAngles, CoverEveryCutoffAFilterUsesUpToHighRates)
{
    struct Case
    {
        double cents, rate;
    };
    // The lowest cutoff at the highest rate the table is for, and the
    // highest a filter uses (0.45 of the rate).
    for (const auto& c : { Case { 1500.0, 384000.0 }, Case { 1500.0, 8000.0 }, Case { 9000.0, 44100.0 } })
    {
        const double angle = 2.0 * M_PI * 8.176 * std::exp2 (c.cents / 1200.0) / c.rate;
        EXPECT_TRUE (CutoffAngles::covers (std::log2 (angle))) << c.cents << " cents at " << c.rate;
    }
    EXPECT_NEAR (std::exp2 (CutoffAngles::highestLog2), 2.0 * M_PI * 0.45, 1.0e-12);
    EXPECT_FALSE (CutoffAngles::covers (CutoffAngles::highestLog2 + 1.0e-9));
    EXPECT_FALSE (CutoffAngles::covers (CutoffAngles::lowestLog2 - 1.0e-9));
}
