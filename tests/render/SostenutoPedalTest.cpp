#include "SfzRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
juce::MidiMessage sostenuto (bool down)
{
    return juce::MidiMessage::controllerEvent (1, 66, down ? 127 : 0);
}
} // namespace

// The sostenuto pedal holds the notes whose keys are down when it goes
// down, and only those: key 60 (220 Hz) is down before the pedal and goes up
// under it, so it sounds on; key 64 (440 Hz) starts under the pedal, so its
// key-up ends it. Lifting the pedal releases key 60. Told only by what is
// heard and how many voices play.
TEST (SostenutoPedal, HoldsExactlyTheNotesDownWhenItWasPressed)
{
    SfzRig sfz;
    sfz.tone ("a", 220);
    sfz.tone ("b", 440);
    sfz.load ("<group> loop_mode=loop_continuous ampeg_release=0.005 pitch_keytrack=0\n"
              "<region> sample=a.wav key=60\n"
              "<region> sample=b.wav key=64\n");

    const int pedalDown = samplesAt48k (0.05), secondKey = samplesAt48k (0.1), keysUp = samplesAt48k (0.15);
    const int pedalUp = samplesAt48k (0.35);
    const auto sound = sfz.play (samplesAt48k (0.6), { { keyOn (60), 0 }, { sostenuto (true), pedalDown }, { keyOn (64), secondKey }, { keyOff (60), keysUp }, { keyOff (64), keysUp }, { sostenuto (false), pedalUp } });

    const int window = samplesAt48k (0.1);
    ASSERT_NEAR (toneAt (sound, secondKey + samplesAt48k (0.01), samplesAt48k (0.03), 440), 0.5f, 0.05f) << "key 64 sounds while down";

    const int pedalled = keysUp + samplesAt48k (0.05);
    EXPECT_NEAR (toneAt (sound, pedalled, window, 220), 0.5f, 0.02f) << "key 60, down before the pedal, is held";
    EXPECT_LT (toneAt (sound, pedalled, window, 440), 0.01f) << "key 64, started under the pedal, is not";

    const int lifted = pedalUp + samplesAt48k (0.05);
    EXPECT_LT (levelOf (sound, lifted, window), 1.0e-4f) << "lifting the pedal releases key 60";
    EXPECT_EQ (sfz.rig.processor.getVoicePool().activeVoiceCount(), 0);
}
