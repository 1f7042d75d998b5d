/*
 * Checks the curves that turn controller values into gain in decibels, pan position, pitch offset
 * and vibrato depth, and GainRamp, which carries a gain to a new target in equal steps. The curve
 * tests compare fixed inputs, including out-of-range ones, with expected numbers. The ramp tests
 * call prepare with a rate and a length in seconds, then reset to a start gain, then setTarget,
 * and read one gain per next() call.
 */
#include "voice/ControllerCurves.h"
#include "voice/GainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quenvar;

namespace
{
// The log10 of 0 would be minus infinity, so the finite -144 dB case also requires the gain to
// stay above zero.
float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace

// Volume and expression attenuate along FluidSynth's concave curve: the
// gain is (value / 127) squared, down to the curve's 96 dB at 0. FluidSynth
// itself, playing an organ of TimGM6mb.sf2 without reverb and chorus,
// measured -11.9 dB at volume 64, -84.1 dB at 1, -95.9 dB at 0 and -23.8 dB
// with volume and expression both at 64.
TEST (ControllerCurves, VolumeAndExpressionFollowTheConcaveCurve)
{
    struct Case
    {
        int volume, expression;
        float decibels;
    };
    // Volume 100 gives 40 log10 (100 / 127) = -4.152 dB. Volume and expression attenuations add:
    // 64 with 64 is twice -11.905, and 0 with 0 is twice the 96 dB floor. Values out of range are
    // clamped: 200 acts as 127 and -5 as 0.
    const Case cases[] = {
        { 127, 127, 0.0f },
        { 100, 127, -4.152f },
        { 127, 100, -4.152f },
        { 64, 127, -11.905f },
        { 32, 127, -23.946f },
        { 1, 127, -84.152f },
        { 0, 127, -96.0f },
        { 100, 100, -8.304f },
        { 64, 64, -23.810f },
        { 0, 0, -144.0f },
        { 200, -5, -96.0f },
    };
    for (const auto& test : cases)
        EXPECT_NEAR (decibels (volumeExpressionGain (test.volume, test.expression)), test.decibels, 0.01f)
            << "volume " << test.volume << ", expression " << test.expression;

    // 119.05 centibels is the same 11.905 dB that volume 64 gives.
    EXPECT_NEAR (controllerAttenuationCentibels (64), 119.05f, 0.01f);
}

TEST (ControllerCurves, TheCurveFallsWithEveryStepOfTheController)
{
    for (int value = 1; value < 128; ++value)
        EXPECT_GT (volumeExpressionGain (value, 127), volumeExpressionGain (value - 1, 127)) << value;
}

TEST (ControllerCurves, PanPlacesZeroAndOneLeftSixtyFourInTheMiddleAndTheTopRight)
{
    // Positions are (value - 64) / 63, clamped to -1 and +1: 32 gives -32 / 63 = -0.5079, 0 clamps
    // to -1, and 300 to +1.
    const std::pair<int, float> cases[] = { { 0, -1.0f }, { 1, -1.0f }, { 32, -0.5079f }, { 64, 0.0f }, { 96, 0.5079f }, { 127, 1.0f }, { 300, 1.0f } };
    for (const auto& [value, position] : cases)
        EXPECT_NEAR (controllerPanPosition (value), position, 1.0e-4f) << value;
}

TEST (ControllerCurves, PitchOffsetAddsWheelOverItsRangeAndBothTunings)
{
    struct Case
    {
        int wheel, rangeCents;
        double fine;
        int coarse;
        double cents;
    };
    // The offset is (wheel - 8192) / 8192 times the range, plus fine cents, plus 100 cents per
    // coarse semitone. 16383 at 200 gives 199.976, and 0, 200, 50, 1 gives -200 + 50 + 100 = -50.
    // A wheel of 20000 acts as 16383.
    const Case cases[] = {
        { 8192, 200, 0.0, 0, 0.0 },
        { 16383, 200, 0.0, 0, 199.976 },
        { 0, 200, 0.0, 0, -200.0 },
        { 16383, 1200, 0.0, 0, 1199.854 },
        { 4096, 1200, 0.0, 0, -600.0 },
        { 8192, 0, 0.0, 0, 0.0 },
        { 16383, 0, 0.0, 0, 0.0 },
        { 8192, 200, -25.0, 0, -25.0 },
        { 8192, 200, 0.0, -12, -1200.0 },
        { 0, 200, 50.0, 1, -50.0 },
        { 20000, 200, 0.0, 0, 199.976 },
    };
    for (const auto& test : cases)
        EXPECT_NEAR (pitchOffsetCents (test.wheel, test.rangeCents, test.fine, test.coarse), test.cents, 1.0e-3)
            << "wheel " << test.wheel << ", range " << test.rangeCents;
}

TEST (ControllerCurves, TheModWheelDeepensVibratoUpToFiftyCents)
{
    EXPECT_EQ (modulationVibratoCents (0), 0.0f);
    // Linear in the value: 64 / 127 of 50 cents is 25.197.
    EXPECT_NEAR (modulationVibratoCents (64), 25.2f, 0.01f);
    EXPECT_EQ (modulationVibratoCents (127), 50.0f);
}

// The ramp reaches its target in the ramp length with equal steps, from
// wherever it was, so no controller step is heard as a click.
TEST (GainRamp, MovesInAStraightLineOverItsLength)
{
    // 48000 Hz times 5 ms is 240 steps of 1 / 240, so gains[119], after 120 steps, is halfway.
    GainRamp ramp;
    ramp.prepare (48000.0, 0.005);
    ramp.reset (1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);

    ramp.setTarget (0.0f);
    std::vector<float> gains;
    for (int i = 0; i < 300; ++i)
        gains.push_back (ramp.next());

    EXPECT_NEAR (gains[0], 1.0f - 1.0f / 240.0f, 1.0e-6f);
    EXPECT_NEAR (gains[119], 0.5f, 1.0e-4f);
    EXPECT_EQ (gains[239], 0.0f) << "exactly the target at the end of 5 ms";
    EXPECT_EQ (gains[299], 0.0f);
    for (size_t i = 1; i < 240; ++i)
        EXPECT_NEAR (gains[i - 1] - gains[i], 1.0f / 240.0f, 1.0e-5f) << i;
    EXPECT_FALSE (ramp.isRamping());
}

TEST (GainRamp, ANewTargetMidwayStartsFromWhereTheRampIs)
{
    GainRamp ramp;
    // At 1000 Hz and 10 ms a ramp is 10 steps. After 5 steps toward 1 it is at 0.5, so the new
    // target 0.5 is already reached; the fall to 0 then takes steps of 0.05.
    ramp.prepare (1000.0, 0.01);
    ramp.reset (0.0f);
    ramp.setTarget (1.0f);
    for (int i = 0; i < 5; ++i)
        ramp.next();
    ramp.setTarget (0.5f);
    EXPECT_NEAR (ramp.next(), 0.5f, 1.0e-6f) << "from 0.5 toward 0.5: no jump";

    ramp.setTarget (0.0f);
    float previous = 0.5f;
    for (int i = 0; i < 10; ++i)
    {
        const auto gain = ramp.next();
        EXPECT_LE (previous - gain, 0.05f + 1.0e-6f);
        previous = gain;
    }
    EXPECT_EQ (previous, 0.0f);

    ramp.setTarget (0.0f);
    EXPECT_FALSE (ramp.isRamping()) << "the same target again changes nothing";
}

TEST (GainRamp, ALengthBelowOneSampleStillTakesOneStep)
{
    GainRamp ramp;
    // A zero length must still give one step straight to the target.
    ramp.prepare (44100.0, 0.0);
    ramp.reset (0.25f);
    ramp.setTarget (0.75f);
    EXPECT_EQ (ramp.next(), 0.75f);
}
