#include "RenderRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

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

    const auto& second = rig.processor.channelStates.channel (2);
    EXPECT_NEAR (second.pitchOffsetCents(), 1200.0, 1.0) << "RPN 0 set to 12, then the wheel at its top";
    EXPECT_EQ (rig.processor.channelStates.channel (5).controller (11), 30);
    EXPECT_EQ (rig.processor.channelStates.channel (1).controller (11), 127);

    rig.block ({ { juce::MidiMessage::controllerEvent (2, 121, 0), 10 } });
    EXPECT_EQ (second.pitchOffsetCents(), 0.0) << "reset all controllers centres the wheel";
    EXPECT_EQ (second.pitchBendRangeCents(), 1200) << "and keeps the range";
}
