#include "RenderRig.h"
#include "support/SfzFixture.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

// What reaches processBlock from the host, and from the on-screen keyboard,
// is what the voices will read from the channel's state.
TEST (ChannelControllers, TheProcessorKeepsEveryChannelsControllersFromItsMidi)
{
    RenderRig rig;
    rig.block ({ { juce::MidiMessage::controllerEvent (2, 101, 0), 0 },
                 { juce::MidiMessage::controllerEvent (2, 100, 0), 1 },
                 { juce::MidiMessage::controllerEvent (2, 6, 12), 2 },
                 { juce::MidiMessage::pitchWheel (2, 16383), 300 },
                 { juce::MidiMessage::controllerEvent (5, 11, 30), 511 } });

    const auto& second = rig.processor.getChannelStates().channel (2);
    EXPECT_NEAR (second.pitchOffsetCents(), 1200.0, 1.0) << "RPN 0 set to 12, then the wheel at its top";
    EXPECT_EQ (rig.processor.getChannelStates().channel (5).controller (11), 30);
    EXPECT_EQ (rig.processor.getChannelStates().channel (1).controller (11), 127);

    rig.block ({ { juce::MidiMessage::controllerEvent (2, 121, 0), 10 } });
    EXPECT_EQ (second.pitchOffsetCents(), 0.0) << "reset all controllers centres the wheel";
    EXPECT_EQ (second.pitchBendRangeCents(), 1200) << "and keeps the range";
}

namespace
{
using Events = std::initializer_list<std::pair<juce::MidiMessage, int>>;

juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

juce::MidiMessage keyDown (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 127);
}

juce::MidiMessage keyUp (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

float lastSample (const juce::AudioBuffer<float>& sound, int channel = 0)
{
    return sound.getSample (channel, sound.getNumSamples() - 1);
}

// Volume and expression each scale the level by (value / 127) squared (the
// concave curve), counted from volume's power-on value 100.
double expectedGain (int volume, int expression)
{
    const double v = volume / 100.0;
    const double e = expression / 127.0;
    return v * v * e * e;
}

// The notes whose keys or pedals still hold a voice.
std::vector<int> heldNotes (VoicePool& synth)
{
    std::vector<int> notes;
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        const auto* voice = synth.getVoice (i);
        if (voice->isVoiceActive() && ! voice->isPlayingButReleased())
            notes.push_back (voice->getCurrentlyPlayingNote());
    }
    std::sort (notes.begin(), notes.end());
    return notes;
}

constexpr int rampSamples = 240; // the gain ramp's 5 ms at 48 kHz
} // namespace

// The constant instrument plays 0.5 on both sides: the output is 0.5 times
// the controllers' gain.
TEST (ChannelControllers, VolumeAndExpressionCombineFromUnityAtTheirPowerOnValues)
{
    struct Case
    {
        int volume, expression;
    };
    for (const auto c : { Case { 100, 127 }, Case { 127, 127 }, Case { 64, 127 }, Case { 100, 64 }, Case { 64, 64 }, Case { 127, 20 }, Case { 10, 100 } })
    {
        RenderRig rig (1); // mono: no reverb in the way
        rig.setParameter ("gain", 0.0f);
        loadBankFile (rig.processor, constantInstrument());
        const auto sound = rig.blocks (3, { { cc (7, c.volume), 0 }, { cc (11, c.expression), 0 }, { keyDown (60), 0 } });
        const double expected = 0.5 * expectedGain (c.volume, c.expression);
        EXPECT_NEAR (lastSample (sound), expected, expected * 1.0e-4) << c.volume << " / " << c.expression;
    }

    RenderRig rig (1); // mono: no reverb in the way

    rig.setParameter ("gain", 0.0f);
    loadBankFile (rig.processor, constantInstrument());
    EXPECT_NEAR (lastSample (rig.blocks (3, { { keyDown (60), 0 } })), 0.5f, 1.0e-6f)
        << "untouched controllers: the level as ever";
}

TEST (ChannelControllers, ExpressionRampFallsSmoothlyToSilenceOnAHeldNote)
{
    RenderRig rig (1); // mono: no reverb in the way
    rig.setParameter ("gain", 0.0f);
    loadBankFile (rig.processor, constantInstrument());
    rig.blocks (2, { { keyDown (60), 0 } });

    // One step of the controller per block, at its middle.
    float previousEnd = 0.5f;
    for (int value = 126; value >= 0; --value)
    {
        const auto sound = rig.block ({ { cc (11, value), 256 } });
        const auto* left = sound.getReadPointer (0);
        const double expected = 0.5 * expectedGain (100, value);
        const double stepLimit = 0.5 * (expectedGain (100, value + 1) - expected) / rampSamples * 1.01 + 1.0e-7;

        EXPECT_FLOAT_EQ (left[255], previousEnd) << "the change waits for its own sample, " << value;
        EXPECT_LE (std::abs (left[0] - previousEnd), stepLimit) << value;
        EXPECT_LE (largestStep (left, sound.getNumSamples()), stepLimit) << value;
        EXPECT_NEAR (lastSample (sound), expected, 1.0e-4 * 0.5 + expected * 1.0e-4) << value;
        previousEnd = lastSample (sound);
    }
    EXPECT_LT (previousEnd, 1.0e-5f) << "expression 0 is the curve's full 96 dB";

    // All the way at once is still a ramp, not a click.
    rig.block ({ { cc (11, 127), 0 } });
    const auto cut = rig.block ({ { cc (11, 0), 100 } });
    EXPECT_LE (largestStep (cut.getReadPointer (0), cut.getNumSamples()), 0.5f / rampSamples * 1.01f);
    EXPECT_LT (lastSample (cut), 1.0e-5f);
}

TEST (ChannelControllers, PanControllerMovesTheBalance)
{
    struct Case
    {
        int pan;
        float left, right; // of the level at the centre
    };

    const auto render = [] (int pan)
    {
        RenderRig rig;
        rig.setParameter ("reverbMix", 0.0f);
        loadBankFile (rig.processor, constantInstrument());
        rig.blocks (2, { { keyDown (60), 0 } });
        return rig.blocks (2, { { cc (10, pan), 0 } });
    };
    const float full = lastSample (render (64));
    ASSERT_GT (full, 0.1f);

    // Centre keeps both sides full; turning lowers only the far side.
    for (const auto c : { Case { 64, 1.0f, 1.0f }, Case { 127, 0.0f, 1.0f }, Case { 0, 1.0f, 0.0f }, Case { 1, 1.0f, 0.0f }, Case { 32, 1.0f, 31.0f / 63.0f }, Case { 96, 31.0f / 63.0f, 1.0f } })
    {
        const auto sound = render (c.pan);
        EXPECT_NEAR (lastSample (sound, 0) / full, c.left, 1.0e-5f) << c.pan;
        EXPECT_NEAR (lastSample (sound, 1) / full, c.right, 1.0e-5f) << c.pan;
    }
}

// Instrument "A" of the sine bank plays 441 Hz on every key.
TEST (ChannelControllers, WheelBendsOverTheRegisteredRangeAndTunings)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> controllers; // RPN data, in order
        int wheel;
        double cents;
    };
    const std::vector<Case> cases {
        { "default range, wheel top", {}, 16383, 200.0 * 8191.0 / 8192.0 },
        { "default range, wheel bottom", {}, 0, -200.0 },
        { "range 12, wheel top", { { 101, 0 }, { 100, 0 }, { 6, 12 } }, 16383, 1200.0 * 8191.0 / 8192.0 },
        { "range 12, wheel bottom", { { 101, 0 }, { 100, 0 }, { 6, 12 } }, 0, -1200.0 },
        { "coarse +3, wheel centred", { { 101, 0 }, { 100, 2 }, { 6, 67 } }, 8192, 300.0 },
        { "fine -50, wheel centred", { { 101, 0 }, { 100, 1 }, { 6, 32 }, { 38, 0 } }, 8192, -50.0 },
    };

    for (const auto& c : cases)
    {
        RenderRig rig (1); // mono: no reverb in the way
        rig.setParameter ("gain", 0.0f);
        loadBankFile (rig.processor, sineInstruments ({ { "A", 0, 0 } }));
        for (const auto& [number, value] : c.controllers)
            rig.block ({ { cc (number, value), 0 } });
        rig.block ({ { keyDown (60), 0 } });
        const auto sound = rig.blocks (8, { { juce::MidiMessage::pitchWheel (1, c.wheel), 0 } });

        const double expectedHz = 441.0 * std::exp2 (c.cents / 1200.0);
        const double hz = periodicPitch (sound.getReadPointer (0, 512), sound.getNumSamples() - 512, RenderRig::sampleRate, expectedHz);
        EXPECT_NEAR (1200.0 * std::log2 (hz / expectedHz), 0.0, 1.0) << c.what;
    }
}

TEST (ChannelControllers, ResetAllControllersRestoresLevelPitchAndLiftsThePedals)
{
    RenderRig rig (1); // mono: no reverb in the way
    rig.setParameter ("gain", 0.0f);
    loadBankFile (rig.processor, constantInstrument());
    rig.blocks (2, { { keyDown (60), 0 }, { cc (64, 127), 0 }, { cc (11, 40), 0 }, { keyUp (60), 10 } });
    ASSERT_EQ (heldNotes (rig.processor.getVoicePool()), std::vector<int> { 60 }) << "the sustain pedal holds the note";

    rig.block ({ { cc (66, 127), 0 } });
    const auto reset = rig.blocks (3, { { cc (121, 0), 0 } });
    EXPECT_TRUE (heldNotes (rig.processor.getVoicePool()).empty()) << "the pedals are up";
    EXPECT_LT (std::abs (lastSample (reset)), 1.0e-6f) << "the released note is over";

    rig.blocks (2, { { keyDown (64), 0 } });
    EXPECT_NEAR (lastSample (rig.block()), 0.5f, 1.0e-6f) << "expression back at 127";
}

TEST (ChannelControllers, SustainAndSostenutoHoldExactlyTheirNotes)
{
    struct Case
    {
        const char* what;
        int pedal;
        std::vector<int> heldWhilePedalDown;
    };
    // Key 60 is down when the pedal goes down and released after; key 62 is
    // pressed and released while the pedal is down; key 64 is still down.
    for (const auto& c : { Case { "sustain", 64, { 60, 62, 64 } }, Case { "sostenuto", 66, { 60, 64 } } })
    {
        RenderRig rig (1); // mono: no reverb in the way
        rig.setParameter ("gain", 0.0f);
        loadBankFile (rig.processor, constantInstrument());
        rig.block ({ { keyDown (60), 0 } });
        rig.block ({ { cc (c.pedal, 127), 0 }, { keyUp (60), 50 }, { keyDown (62), 100 }, { keyDown (64), 120 }, { keyUp (62), 200 } });
        rig.blocks (2);
        EXPECT_EQ (heldNotes (rig.processor.getVoicePool()), c.heldWhilePedalDown) << c.what;

        rig.blocks (3, { { cc (c.pedal, 0), 0 } });
        EXPECT_EQ (heldNotes (rig.processor.getVoicePool()), std::vector<int> { 64 }) << c.what << ": lifted, only the key down";
    }
}

namespace
{
// One SFZ region over the whole keyboard looping a constant 0.5, with the
// given extra opcodes, played on key 60 after controller 20 is set; the
// level of both sides at the end.
std::pair<float, float> sfzLevels (const juce::String& opcodes, int controller20, bool setController = true)
{
    SfzFixture fixture;
    WavWriter wav;
    wav.channels = { std::vector<float> (4800, 0.5f) };
    wav.sampleRate = 48000;
    wav.loop = WavWriter::Loop { 0, 4799 };
    wav.writeTo (fixture.folder().getChildFile ("c.wav"));
    fixture.write ("c.sfz",
                   "<region> sample=c.wav loop_mode=loop_continuous ampeg_release=0.01 " + opcodes + "\n");

    RenderRig rig;
    rig.setParameter ("gain", 0.0f);
    rig.setParameter ("reverbMix", 0.0f);
    loadBankFile (rig.processor, fixture.folder());
    waitForSfzInstrument (rig.processor);

    const auto sound = setController ? rig.blocks (3, { { cc (20, controller20), 0 }, { keyDown (60), 0 } })
                                     : rig.blocks (3, { { keyDown (60), 0 } });
    return { lastSample (sound, 0), lastSample (sound, 1) };
}
} // namespace

TEST (ChannelControllers, SfzControllerOpcodesFollowTheirController)
{
    const auto plain = sfzLevels ("", 0);
    ASSERT_GT (plain.first, 0.1f);

    struct Case
    {
        const char* opcodes;
        int value;
        float left, right; // of the plain region's level
    };
    const float minusSixDb = std::pow (10.0f, -6.0f / 20.0f);
    for (const auto& c : { Case { "volume_oncc20=-6", 127, minusSixDb, minusSixDb },
                           Case { "volume_oncc20=-6", 0, 1.0f, 1.0f },
                           Case { "amplitude_oncc20=-50", 127, 0.5f, 0.5f },
                           Case { "amplitude_oncc20=-50", 64, 1.0f - 0.5f * 64.0f / 127.0f, 1.0f - 0.5f * 64.0f / 127.0f },
                           Case { "pan_oncc20=100", 127, 0.0f, 1.0f },
                           Case { "pan_oncc20=-100", 127, 1.0f, 0.0f },
                           Case { "pan_oncc20=-100", 0, 1.0f, 1.0f },
                           Case { "locc20=64 hicc20=127", 0, 0.0f, 0.0f },
                           Case { "locc20=64 hicc20=127", 100, 1.0f, 1.0f },
                           Case { "locc20=0 hicc20=63", 100, 0.0f, 0.0f },
                           // A curve shapes the controller's move: built in
                           // (4 is squared), or from a <curve> header, whose
                           // points are joined by straight lines.
                           Case { "amplitude_oncc20=-50 amplitude_curvecc20=4", 64, 1.0f - 0.5f * std::pow (64.0f / 127.0f, 2.0f), 1.0f - 0.5f * std::pow (64.0f / 127.0f, 2.0f) },
                           Case { "amplitude_oncc20=-50 amplitude_curvecc20=9 <curve> curve_index=9 v032=1", 64, 0.5f, 0.5f },
                           Case { "amplitude_oncc20=-50 amplitude_curvecc20=9 <curve> curve_index=9 v032=1", 16, 0.75f, 0.75f },
                           Case { "pan_oncc20=100 pan_curvecc20=9 <curve> curve_index=9 v127=0 v000=1", 127, 1.0f, 1.0f },
                           Case { "pan_oncc20=100 pan_curvecc20=9 <curve> curve_index=9 v127=0 v000=1", 0, 0.0f, 1.0f } })
    {
        const auto levels = sfzLevels (c.opcodes, c.value);
        EXPECT_NEAR (levels.first / plain.first, c.left, 1.0e-4f) << c.opcodes << " at " << c.value;
        EXPECT_NEAR (levels.second / plain.second, c.right, 1.0e-4f) << c.opcodes << " at " << c.value;
    }

    // set_ccN starts the controller until a message moves it.
    const auto started = sfzLevels ("set_cc20=127 amplitude_oncc20=-50", 0, false);
    EXPECT_NEAR (started.first / plain.first, 0.5f, 1.0e-4f) << "never moved: the instrument's start value";
    const auto moved = sfzLevels ("set_cc20=127 amplitude_oncc20=-50", 0, true);
    EXPECT_NEAR (moved.first / plain.first, 1.0f, 1.0e-4f) << "moved to 0 by a message";
    const auto gated = sfzLevels ("set_cc20=100 locc20=64 hicc20=127", 0, false);
    EXPECT_NEAR (gated.first / plain.first, 1.0f, 1.0e-4f) << "the range reads the start value too";
}
