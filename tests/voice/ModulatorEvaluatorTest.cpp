/*
 * Tests ModulatorEvaluator, from single source values up to the summed default modulators. Sources
 * are read from a test ResetChannel, whose ModulatorInputs point at its controller array, so
 * setting channel.controllers changes what sourceValue sees. Expected values are written as
 * arithmetic on the curve helper, so each case shows its formula.
 */
#include "voice/ModulatorEvaluator.h"
#include "ResetChannel.h"
#include "banks/sf2/Sf2Modulators.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace quenvar;

namespace
{
using Channel = test::ResetChannel;

// The concave curve the expectations are built from: 0 at x = 0, about 0.1254 at x = 0.5, and
// growing without bound as x nears 1, so every argument here stays below 1.
float concaveOf (float x)
{
    return -(5.0f / 12.0f) * std::log10 (1.0f - x);
}
} // namespace

TEST (ModulatorEvaluator, SourcesFollowTheirCurveDirectionAndPolarity)
{
    struct Case
    {
        const char* what;
        uint16_t source;
        int cc1;
        float expected;
    };

    // Controller 1 at 64 is exactly half of 128, so unipolar cases give 0.5 and bipolar ones sit
    // at their centre of 0. The bipolar concave cases at 96 and 32 lie half way above and below
    // that centre, and mirror to plus and minus the concave value at 0.5. The switch cases put the
    // step between 63 and 64.
    const Case cases[] = {
        { "linear rising unipolar", 0x0081, 64, 0.5f },
        { "linear rising unipolar, at rest", 0x0081, 0, 0.0f },
        { "linear falling unipolar", 0x0181, 0, 1.0f },
        { "linear falling unipolar, half", 0x0181, 64, 0.5f },
        { "linear rising bipolar, bottom", 0x0281, 0, -1.0f },
        { "linear rising bipolar, centre", 0x0281, 64, 0.0f },
        { "linear falling bipolar, bottom", 0x0381, 0, 1.0f },
        { "concave rising", 0x0481, 64, concaveOf (0.5f) },
        { "concave falling", 0x0581, 64, concaveOf (0.5f) },
        { "concave falling, at rest", 0x0581, 0, 1.0f },
        { "convex rising", 0x0881, 64, 1.0f - concaveOf (0.5f) },
        { "convex rising, at rest", 0x0881, 0, 0.0f },
        { "concave bipolar, above centre", 0x0681, 96, concaveOf (0.5f) },
        { "concave bipolar, below centre", 0x0681, 32, -concaveOf (0.5f) },
        { "switch below half", 0x0c81, 63, 0.0f },
        { "switch at half", 0x0c81, 64, 1.0f },
        { "switch falling", 0x0d81, 64, 0.0f },
        { "switch bipolar low", 0x0e81, 10, -1.0f },
        { "switch bipolar falling low", 0x0f81, 10, 1.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh channel for each case, so one case's controller value never carries into the
        // next.
        Channel channel;
        channel.controllers[1] = (uint8_t) c.cc1;
        EXPECT_NEAR (ModulatorEvaluator::sourceValue (c.source, channel.sources), c.expected, 1e-4f) << c.what;
    }
}

TEST (ModulatorEvaluator, GeneralControllersReadTheNoteAndTheChannel)
{
    ModulatorInputs s;
    s.velocity = 96;
    s.key = 32;
    s.channelPressure = 64;
    s.polyPressure = 32;
    s.pitchWheel = 16384 - 4096;
    s.pitchWheelSensitivity = 12.0f;

    // Each expectation is its input over 128, so velocity 96 gives 0.75. The bipolar wheel at
    // 12288 of 16384 is 0.75 of its range, mapped to 2 x 0.75 - 1 = 0.5.
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x0002, s), 0.75f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x0003, s), 0.25f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x000d, s), 0.5f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x000a, s), 0.25f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x020e, s), 0.5f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::sourceValue (0x0010, s), 12.0f / 128.0f);
}

TEST (ModulatorEvaluator, ContributionsUseAmountSourceAndTransform)
{
    Channel channel;
    channel.sources.pitchWheel = 16383;
    channel.sources.pitchWheelSensitivity = 2.0f;

    // The default pitch-wheel modulator: full up at 2 semitones is about 200 cents.
    const Modulator wheel { 0x020e, sf2::pitch, 12700, 0x0010, 0 };
    // 12700 x 2 / 128 is about 198.4 cents. The top wheel value 16383 falls short of full scale by
    // 1/8192, about 0.02 cents here, well inside the 0.1 tolerance.
    EXPECT_NEAR (ModulatorEvaluator::contribution (wheel, channel.sources), 12700.0f * 2.0f / 128.0f, 0.1f);

    // Absolute value: a bipolar source at its bottom still adds.
    channel.controllers[74] = 0;
    const Modulator plain { 0x02ca, sf2::initialFilterFc, 100, 0, 0 };
    const Modulator absolute { 0x02ca, sf2::initialFilterFc, 100, 0, 2 };
    EXPECT_FLOAT_EQ (ModulatorEvaluator::contribution (plain, channel.sources), -100.0f);
    EXPECT_FLOAT_EQ (ModulatorEvaluator::contribution (absolute, channel.sources), 100.0f);

    // No primary source: nothing, whatever the amount.
    EXPECT_EQ (ModulatorEvaluator::contribution ({ 0, sf2::initialFilterFc, 1000, 0, 0 }, channel.sources), 0.0f);
}

TEST (ModulatorEvaluator, DefaultModulatorsSumPerDestination)
{
    const auto& defaults = defaultModulators();
    const ModulatorRun run { defaults.data(), (uint16_t) defaults.size() };

    Channel channel;
    channel.sources.velocity = 127;
    channel.controllers[7] = 127;
    channel.controllers[11] = 127;
    channel.controllers[1] = 0;

    ModulatorEvaluator modulation;
    modulation.evaluate (run, channel.sources);
    // Volume and expression full: almost no attenuation; centred pan: none.
    EXPECT_NEAR (modulation.offset (sf2::initialAttenuation), 2 * 960.0f * concaveOf (1.0f / 128.0f), 0.01f);
    EXPECT_NEAR (modulation.offset (sf2::pan), 0.0f, 1e-3f);
    EXPECT_EQ (modulation.offset (sf2::vibLfoToPitch), 0.0f);
    // Velocity leaves the cutoff alone.
    EXPECT_EQ (modulation.offset (sf2::initialFilterFc), 0.0f);

    // Half velocity and half volume, the mod wheel up.
    channel.sources.velocity = 64;
    channel.controllers[7] = 64;
    channel.controllers[1] = 127;
    modulation.evaluate (run, channel.sources);
    EXPECT_EQ (modulation.offset (sf2::initialFilterFc), 0.0f);
    // About 960 x (0.1254 + 0.0014), or 121.7 cB, once the halved inputs are evaluated. The mod
    // wheel at 127 gives 50 x 127/128, about 49.6 cents of vibrato, where cc1 at 0 gave none.
    EXPECT_NEAR (modulation.offset (sf2::initialAttenuation), 960.0f * (concaveOf (0.5f) + concaveOf (1.0f / 128.0f)), 0.01f);
    EXPECT_NEAR (modulation.offset (sf2::vibLfoToPitch), 50.0f * 127.0f / 128.0f, 0.01f);
}
