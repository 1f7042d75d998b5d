#include "SfzRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

// An SFZ region gives the wheel's reach each way apart: bend_down for the
// wheel below centre, bend_up above it, each scaled by how far the wheel is
// from centre towards its own end. The two reaches differ here, so a note
// bent the wrong way round is off by a whole semitone.
TEST (SfzPitchWheel, BelowCentreFollowsBendDownAndAboveCentreBendUp)
{
    struct Case
    {
        int wheel; // 0..16383, centre 8192
        double cents;
    };
    const Case cases[] = {
        { 0, -200.0 }, // fully down
        { 4096, -100.0 }, // half way down
        { 8192, 0.0 },
        { 12288, 150.0 }, // half way up
        { 16383, 300.0 * 8191.0 / 8192.0 }, // fully up, one step short of the reach
    };

    SfzRig sfz;
    sfz.tone ("a", 440);
    sfz.load ("<region> sample=a.wav loop_mode=loop_continuous ampeg_release=0.005 bend_up=300 bend_down=-200\n");
    for (const auto& c : cases)
    {
        sfz.play (samplesAt48k (0.02), { { juce::MidiMessage::pitchWheel (1, c.wheel), 0 } });
        const int length = samplesAt48k (0.2);
        const auto sound = sfz.play (length, { { keyOn (60), 0 }, { keyOff (60), length - 600 } });
        const double hz = pitchOf (sound, samplesAt48k (0.02), samplesAt48k (0.15));
        EXPECT_NEAR (1200.0 * std::log2 (hz / 440.0), c.cents, 0.5) << "wheel " << c.wheel;
        sfz.play (samplesAt48k (0.02));
    }
}
