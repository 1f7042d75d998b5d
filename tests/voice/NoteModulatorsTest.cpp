#include "voice/NoteModulators.h"
#include "ResetChannel.h"
#include "banks/sf2/Sf2Modulators.h"
#include "banks/sf2/Sf2Numbers.h"
#include "voice/ModulatorEvaluator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace quenvar;

namespace
{
// The default modulators, with the ones given put in place of the same
// defaults or added, as the reader combines an instrument's own.
std::vector<Modulator> withOwn (const std::vector<Modulator>& own)
{
    auto list = defaultModulators();
    for (const auto& m : own)
    {
        auto same = std::find_if (list.begin(), list.end(), [&] (const Modulator& d)
                                  { return d.sameAs (m); });
        if (same != list.end())
            *same = m;
        else
            list.push_back (m);
    }
    return list;
}

// A reset channel playing key 60 at full velocity.
struct Channel : test::ResetChannel
{
    Channel()
    {
        sources.velocity = 127;
        sources.key = 60;
    }
};

constexpr uint16_t cc7 = 0x0587, cc10 = 0x028a, wheel = 0x020e, wheelSensitivity = 0x0010;
} // namespace

// The controller path applies volume, expression, pan and the wheel to every
// note; their default modulators must not apply them again, and a bank's own
// amount for volume or expression adds only its difference from the default.
TEST (NoteModulators, ControllerPathDefaultsApplyOnceAndOverridesAddTheirDifference)
{
    struct Case
    {
        const char* what;
        std::vector<Modulator> own;
        int controller, value; // moved after note-on
        int wheel;
        ModulationTarget target;
        float expected;
    };
    const float halfCc7At64 = 480.0f * ModulatorEvaluator::concave (1.0f - 64.0f / 128.0f);
    const float halfCc7At100 = 480.0f * ModulatorEvaluator::concave (1.0f - 100.0f / 128.0f);
    const Case cases[] = {
        { "default volume", {}, 7, 64, 8192, ModulationTarget::attenuationCb, 0.0f },
        { "default expression", {}, 11, 20, 8192, ModulationTarget::attenuationCb, 0.0f },
        { "default pan", {}, 10, 0, 8192, ModulationTarget::pan, 0.0f },
        { "default wheel", {}, 1, 0, 16383, ModulationTarget::pitchCents, 0.0f },
        // Half the default's amount takes back half its move from power-on.
        { "volume at half", { { cc7, sf2::initialAttenuation, 480, 0, 0 } }, 7, 64, 8192, ModulationTarget::attenuationCb, -(halfCc7At64 - halfCc7At100) },
        // The default's own amounts, as banks write them: nothing added.
        { "pan at the default's amount", { { cc10, sf2::pan, 500, 0, 0 } }, 10, 0, 8192, ModulationTarget::pan, 0.0f },
        { "wheel at the default's amount", { { wheel, sf2::fineTune, 12700, wheelSensitivity, 0 } }, 1, 0, 16383, ModulationTarget::pitchCents, 0.0f },
        // Not the same as a default: applies in full.
        { "volume to cutoff", { { cc7, sf2::initialFilterFc, -1200, 0, 0 } }, 7, 64, 8192, ModulationTarget::cutoffCents, -1200.0f * ModulatorEvaluator::concave (0.5f) },
        { "mod wheel to vibrato", {}, 1, 127, 8192, ModulationTarget::vibLfoToPitch, 50.0f * 127.0f / 128.0f },
    };

    for (const auto& c : cases)
    {
        const auto list = withOwn (c.own);
        Channel channel;
        NoteModulators modulators;
        modulators.start ({ list.data(), (uint16_t) list.size() }, channel.sources);

        channel.controllers[(size_t) c.controller] = (uint8_t) c.value;
        channel.sources.pitchWheel = c.wheel;
        modulators.follow (channel.sources);
        EXPECT_NEAR (modulators.offset (c.target), c.expected, 0.05f) << c.what;
    }
}

TEST (NoteModulators, FixedSourcesAreSummedAtNoteOnAndControllersFollowed)
{
    // A bank's own velocity to cutoff beside the defaults.
    const auto list = withOwn ({ { 0x0102, sf2::initialFilterFc, -2400, 0, 0 } });
    Channel channel;
    channel.sources.velocity = 64;
    NoteModulators modulators;
    modulators.start ({ list.data(), (uint16_t) list.size() }, channel.sources);

    // Velocity to cutoff: -2400 cents times the falling velocity.
    EXPECT_NEAR (modulators.offset (ModulationTarget::cutoffCents), -2400.0f * (1.0f - 64.0f / 128.0f), 0.01f);
    EXPECT_TRUE (modulators.drivesLive (ModulationTarget::vibLfoToPitch));
    EXPECT_FALSE (modulators.drivesLive (ModulationTarget::cutoffCents));
    EXPECT_FALSE (modulators.drivesLive (ModulationTarget::attenuationCb));

    EXPECT_FALSE (modulators.follow (channel.sources)) << "nothing moved";
    channel.controllers[1] = 64;
    EXPECT_TRUE (modulators.follow (channel.sources));
    EXPECT_NEAR (modulators.offset (ModulationTarget::vibLfoToPitch), 25.0f, 0.01f);
    channel.sources.channelPressure = 64;
    modulators.follow (channel.sources);
    EXPECT_NEAR (modulators.offset (ModulationTarget::vibLfoToPitch), 50.0f, 0.01f);
}

// A bank's own pan or wheel modulator takes the controller path's place:
// the voice leaves its own pan controller or bend out, and the bank's
// modulator plays in full from the controller's current value.
TEST (NoteModulators, BanksOwnPanOrWheelModulatorPlaysInFullInsteadOfTheControllerPath)
{
    struct Case
    {
        const char* what;
        std::vector<Modulator> own;
        int controller, value, wheel; // the channel after note-on
        ModulationTarget target;
        float expected;
        bool replacesWheel, replacesPan;
    };
    // The wheel's sensitivity source reads the channel's 2 semitones over 128.
    const float fullBend = 12700.0f * 2.0f / 128.0f;
    const Case cases[] = {
        { "no own modulator", {}, 10, 0, 16383, ModulationTarget::pan, 0.0f, false, false },
        { "wheel removed", { { wheel, sf2::fineTune, 0, wheelSensitivity, 0 } }, 1, 0, 16383, ModulationTarget::pitchCents, 0.0f, true, false },
        { "wheel inverted, bent down", { { wheel, sf2::fineTune, -12700, wheelSensitivity, 0 } }, 1, 0, 0, ModulationTarget::pitchCents, fullBend, true, false },
        { "wheel at half, bent up", { { wheel, sf2::fineTune, 6350, wheelSensitivity, 0 } }, 1, 0, 16383, ModulationTarget::pitchCents, 0.5f * fullBend * (2.0f * 16383.0f / 16384.0f - 1.0f), true, false },
        { "pan removed", { { cc10, sf2::pan, 0, 0, 0 } }, 10, 0, 8192, ModulationTarget::pan, 0.0f, false, true },
        { "pan inverted", { { cc10, sf2::pan, -500, 0, 0 } }, 10, 0, 8192, ModulationTarget::pan, 50.0f, false, true },
        { "pan at twice the default", { { cc10, sf2::pan, 1000, 0, 0 } }, 10, 32, 8192, ModulationTarget::pan, -50.0f, false, true },
        // Another source or destination is a modulator of its own: the
        // controller path stays.
        { "wheel to coarse tune", { { wheel, sf2::coarseTune, 1, 0, 0 } }, 1, 0, 16383, ModulationTarget::pitchCents, 100.0f * (2.0f * 16383.0f / 16384.0f - 1.0f), false, false },
    };

    for (const auto& c : cases)
    {
        const auto list = withOwn (c.own);
        Channel channel;
        NoteModulators modulators;
        modulators.start ({ list.data(), (uint16_t) list.size() }, channel.sources);
        EXPECT_EQ (modulators.replacesWheel(), c.replacesWheel) << c.what;
        EXPECT_EQ (modulators.replacesPanController(), c.replacesPan) << c.what;

        channel.controllers[(size_t) c.controller] = (uint8_t) c.value;
        channel.sources.pitchWheel = c.wheel;
        modulators.follow (channel.sources);
        EXPECT_NEAR (modulators.offset (c.target), c.expected, 0.05f) << c.what;
    }
}
