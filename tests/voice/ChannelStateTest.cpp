/*
 * Checks that MidiChannels, fed raw MIDI bytes, keeps each channel's controllers, wheel, pressures
 * and registered and non-registered parameters as the tests expect. The helpers build controller
 * messages and parameter selections and join message lists; each test sends them through send()
 * and reads the results back from states.channel (n). The table tests build a new MidiChannels for
 * every case. The order of messages matters, because a parameter number chosen by one message
 * decides what later data entry changes.
 */
#include "voice/MidiChannels.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

using namespace quenvar;

namespace
{
// Feeds messages the way the processor does: raw bytes, in order.
void send (MidiChannels& states, const std::vector<juce::MidiMessage>& messages)
{
    // Message by message, in list order, because a parameter selection must reach the states
    // before the data entry that acts on it.
    for (const auto& message : messages)
        states.handle (message.getRawData(), message.getRawDataSize());
}

// The channel defaults to 1, the channel most tests read back.
juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

// Controller 101 carries the registered parameter number's MSB and 100 its LSB; rpn (0, 0) selects
// the one the tests read as the bend range.
std::vector<juce::MidiMessage> rpn (int msb, int lsb)
{
    return { cc (101, msb), cc (100, lsb) };
}

// The first list is taken by value, so it can be extended and returned; this lets the tables write
// rpn (0, 0) + std::vector { cc (6, 12) }.
std::vector<juce::MidiMessage> operator+ (std::vector<juce::MidiMessage> first, const std::vector<juce::MidiMessage>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}
} // namespace

// The wheel's centre is 8192 of 0 to 16383, and the default bend range is 200 cents. Controller
// 101 starting at 127 means no registered parameter is selected.
TEST (ChannelState, StartsAtThePowerOnValues)
{
    const MidiChannels states;
    const auto& channel = states.channel (1);
    EXPECT_EQ (channel.controller (7), 100);
    EXPECT_EQ (channel.controller (10), 64);
    EXPECT_EQ (channel.controller (11), 127);
    EXPECT_EQ (channel.controller (1), 0);
    EXPECT_EQ (channel.controller (64), 0);
    EXPECT_EQ (channel.controller (101), 127);
    EXPECT_EQ (channel.pitchWheel(), 8192);
    EXPECT_EQ (channel.pitchBendRangeCents(), 200);
    EXPECT_EQ (channel.fineTuningCents(), 0.0);
    EXPECT_EQ (channel.coarseTuningSemitones(), 0);
    EXPECT_EQ (channel.pitchOffsetCents(), 0.0);
    EXPECT_EQ (channel.lastNrpnNumber(), ChannelState::noParameter);
}

// Everything goes to channel 3, and channel 1 keeps its power-on values. Poly pressure is kept per
// note: note 61 gets 33, while note 62 only had a note-on.
TEST (ChannelState, EachMessageKindReachesItsOwnChannel)
{
    MidiChannels states;
    send (states,
          { cc (11, 40, 3),
            juce::MidiMessage::pitchWheel (3, 12000),
            juce::MidiMessage::channelPressureChange (3, 90),
            juce::MidiMessage::aftertouchChange (3, 61, 33),
            juce::MidiMessage::noteOn (3, 62, (juce::uint8) 100) });

    const auto& third = states.channel (3);
    EXPECT_EQ (third.controller (11), 40);
    EXPECT_EQ (third.pitchWheel(), 12000);
    EXPECT_EQ (third.channelPressure(), 90);
    EXPECT_EQ (third.polyPressure (61), 33);
    EXPECT_EQ (third.polyPressure (62), 0) << "a note-on is no pressure";

    const auto& first = states.channel (1);
    EXPECT_EQ (first.controller (11), 127);
    EXPECT_EQ (first.pitchWheel(), 8192);
    EXPECT_EQ (first.channelPressure(), 0);
    EXPECT_EQ (first.polyPressure (61), 0);
}

// Each case starts from a fresh MidiChannels and gives the three values channel 1 should hold at
// the end.
TEST (ChannelState, RegisteredParametersFollowDataEntryAndSteps)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> messages;
        int bendRangeCents;
        double fineCents;
        int coarseSemitones;
    };
    // Bend range is the MSB in semitones plus the LSB in cents: 7 and 50 give 750. The increment
    // takes 2 semitones 99 cents to 300, and two decrements take 200 to 198. Fine tuning is a
    // 14-bit value around 8192: an MSB of 96 is 12288, or +50 cents, and an MSB of 0 is -100.
    // Coarse tuning is the MSB less 64, so 52 gives -12. The number 127/127 deselects, so the data
    // entry after it is ignored.
    const Case cases[] = {
        { "bend range 12 by data entry MSB", rpn (0, 0) + std::vector { cc (6, 12) }, 1200, 0.0, 0 },
        { "bend range 7 semitones 50 cents", rpn (0, 0) + std::vector { cc (6, 7), cc (38, 50) }, 750, 0.0, 0 },
        { "a new MSB clears the cents", rpn (0, 0) + std::vector { cc (6, 7), cc (38, 50), cc (6, 3) }, 300, 0.0, 0 },
        { "increment adds a cent, carrying into the semitones", rpn (0, 0) + std::vector { cc (6, 2), cc (38, 99), cc (96, 0) }, 300, 0.0, 0 },
        { "decrement takes a cent", rpn (0, 0) + std::vector { cc (97, 0), cc (97, 0) }, 198, 0.0, 0 },
        { "fine tuning up by half", rpn (0, 1) + std::vector { cc (6, 96), cc (38, 0) }, 200, 50.0, 0 },
        { "fine tuning at the bottom", rpn (0, 1) + std::vector { cc (6, 0) }, 200, -100.0, 0 },
        { "coarse tuning down an octave", rpn (0, 2) + std::vector { cc (6, 52) }, 200, 0.0, -12 },
        { "coarse tuning steps by semitones", rpn (0, 2) + std::vector { cc (96, 0), cc (96, 0) }, 200, 0.0, 2 },
        { "the null number ends data entry", rpn (0, 0) + rpn (127, 127) + std::vector { cc (6, 24) }, 200, 0.0, 0 },
        { "data entry before any number does nothing", { cc (6, 24), cc (96, 0) }, 200, 0.0, 0 },
        { "an NRPN does not touch the registered ones", std::vector { cc (99, 0), cc (98, 0), cc (6, 24) }, 200, 0.0, 0 },
        { "an unknown RPN changes nothing", rpn (0, 5) + std::vector { cc (6, 24) }, 200, 0.0, 0 },
    };

    for (const auto& test : cases)
    {
        MidiChannels states;
        send (states, test.messages);
        const auto& channel = states.channel (1);
        EXPECT_EQ (channel.pitchBendRangeCents(), test.bendRangeCents) << test.what;
        EXPECT_NEAR (channel.fineTuningCents(), test.fineCents, 1.0e-9) << test.what;
        EXPECT_EQ (channel.coarseTuningSemitones(), test.coarseSemitones) << test.what;
    }
}

// The number is 1 << 7 | 8 = 136. The value is 70 << 7 plus 5, or 8965, and the increment
// (controller 96) raises it to 8966.
TEST (ChannelState, NonRegisteredParametersKeepTheirNumberAndValue)
{
    MidiChannels states;
    send (states, { cc (99, 1), cc (98, 8), cc (6, 70), cc (38, 5), cc (96, 0) });
    EXPECT_EQ (states.channel (1).lastNrpnNumber(), (1 << 7) | 8);
    EXPECT_EQ (states.channel (1).lastNrpnValue(), (70 << 7) + 5 + 1);
}

// All three steps share one MidiChannels, so the 12-semitone range carries through. At 16383 the
// wheel gives 8191 / 8192 of 1200 cents, about 1199.85, hence the looser tolerance there; 0 gives
// exactly -1200. Coarse tuning 65 is +1 semitone, and with the wheel centred that is 100 cents.
TEST (ChannelState, TheWheelAtTheTopOfATwelveSemitoneRangeBendsAnOctave)
{
    MidiChannels states;
    send (states, rpn (0, 0) + std::vector { cc (6, 12), juce::MidiMessage::pitchWheel (1, 16383) });
    EXPECT_NEAR (states.channel (1).pitchOffsetCents(), 1200.0, 1.0);

    send (states, { juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_NEAR (states.channel (1).pitchOffsetCents(), -1200.0, 1.0e-9);

    send (states, rpn (0, 2) + std::vector { cc (6, 65), juce::MidiMessage::pitchWheel (1, 8192) });
    EXPECT_NEAR (states.channel (1).pitchOffsetCents(), 100.0, 1.0e-9) << "coarse tuning adds a semitone";
}

// Reset all controllers: what the recommended practice resets, and what it
// leaves as the player set it.
TEST (ChannelState, ResetAllControllersResetsWhatThePracticeSaysAndKeepsTheRest)
{
    // In keptControllers the value is what the test sets and expects back. In resetControllers it
    // is the value expected after the reset, since every one of them is first set to 42.
    struct Kept
    {
        int number;
        int value;
    };
    // The kept ones include bank select (0, 32), volume, pan and sound and effect controllers. The
    // reset ones include modulation, expression (back to 127), the pedals 64 to 67, and the
    // parameter numbers 98 to 101 (back to 127, none selected).
    const Kept keptControllers[] = { { 0, 5 }, { 32, 3 }, { 7, 33 }, { 8, 20 }, { 10, 12 }, { 71, 90 }, { 74, 80 }, { 91, 70 }, { 93, 60 } };
    const Kept resetControllers[] = { { 1, 0 }, { 2, 0 }, { 11, 127 }, { 64, 0 }, { 65, 0 }, { 66, 0 }, { 67, 0 }, { 4, 0 }, { 16, 0 }, { 101, 127 }, { 100, 127 }, { 99, 127 }, { 98, 127 } };

    MidiChannels states;
    // The bend range is set to 12 semitones before the reset, to show that a parameter's value
    // survives it.
    std::vector<juce::MidiMessage> messages = rpn (0, 0) + std::vector { cc (6, 12) };
    for (const auto& kept : keptControllers)
        messages.push_back (cc (kept.number, kept.value));
    for (const auto& reset : resetControllers)
        messages.push_back (cc (reset.number, 42));
    messages.push_back (juce::MidiMessage::pitchWheel (1, 100));
    messages.push_back (juce::MidiMessage::channelPressureChange (1, 100));
    messages.push_back (juce::MidiMessage::aftertouchChange (1, 60, 100));
    // Controller 121, reset all controllers, comes last, so every value above is set before it
    // acts.
    messages.push_back (cc (121, 0));
    send (states, messages);

    const auto& channel = states.channel (1);
    for (const auto& kept : keptControllers)
        EXPECT_EQ (channel.controller (kept.number), kept.value) << "controller " << kept.number << " is kept";
    for (const auto& reset : resetControllers)
        EXPECT_EQ (channel.controller (reset.number), reset.value) << "controller " << reset.number << " is reset";
    EXPECT_EQ (channel.pitchWheel(), 8192);
    EXPECT_EQ (channel.channelPressure(), 0);
    EXPECT_EQ (channel.polyPressure (60), 0);
    EXPECT_EQ (channel.pitchBendRangeCents(), 1200) << "a registered parameter's value is kept";

    // After the reset no parameter is selected, so data entry leaves the bend range at 1200.
    send (states, { cc (6, 3) });
    EXPECT_EQ (channel.pitchBendRangeCents(), 1200) << "but no parameter stays selected";
}

// None of these may change a controller. The controller message lacks its value byte, the sysex is
// not a channel message, and the program change's 5 must not land in controller 5. The null
// pointer comes with a non-zero size.
TEST (ChannelState, ShortAndForeignMessagesArePassedOver)
{
    MidiChannels states;
    const uint8_t shortController[] = { 0xb0, 7 };
    const uint8_t sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    const uint8_t programChange[] = { 0xc0, 5 };
    states.handle (shortController, 2);
    states.handle (sysex, 6);
    states.handle (programChange, 2);
    states.handle (nullptr, 3);
    EXPECT_EQ (states.channel (1).controller (7), 100);
    EXPECT_EQ (states.channel (1).controller (5), 0);
}

// Voices follow a channel only when its change count moves, so every kind
// of message that sets a value must move it, on its own channel only; a note
// sets nothing.
TEST (ChannelState, EveryMessageThatSetsAValueMovesTheChangeCount)
{
    using M = juce::MidiMessage;
    // counts is whether the messages should move channel 4's change count.
    struct Case
    {
        const char* what;
        std::vector<M> messages;
        bool counts;
    };
    // Setting volume to 100, the value it already has, still counts, so the count does not compare
    // against the old value. In the data-entry case every message counts, the two selections
    // included.
    const Case cases[] = {
        { "controller", { cc (7, 90, 4) }, true },
        { "controller set to the value it has", { cc (7, 100, 4) }, true },
        { "pitch wheel", { M::pitchWheel (4, 9000) }, true },
        { "channel pressure", { M::channelPressureChange (4, 20) }, true },
        { "poly pressure", { M::aftertouchChange (4, 60, 20) }, true },
        { "reset all controllers", { cc (121, 0, 4) }, true },
        { "data entry", { cc (101, 0, 4), cc (100, 0, 4), cc (6, 12, 4) }, true },
        { "note on and off", { M::noteOn (4, 60, (juce::uint8) 100), M::noteOff (4, 60) }, false },
    };

    for (const auto& c : cases)
    {
        MidiChannels states;
        // Channel 5 is read as a neighbour, to show a message moves only its own channel's count.
        const uint32_t before = states.channel (4).changeCount();
        const uint32_t otherBefore = states.channel (5).changeCount();
        for (const auto& message : c.messages)
        {
            // Each message is checked on its own, so every message in a counting case must move
            // the count.
            const uint32_t count = states.channel (4).changeCount();
            send (states, { message });
            if (c.counts)
            {
                EXPECT_NE (states.channel (4).changeCount(), count) << c.what;
            }
        }
        // For the notes, counts is false, so this requires the count to be exactly where it
        // started.
        EXPECT_EQ (states.channel (4).changeCount() != before, c.counts) << c.what;
        EXPECT_EQ (states.channel (5).changeCount(), otherBefore) << c.what;
    }
}
