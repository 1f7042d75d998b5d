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

namespace
{
juce::MidiMessage pedal (int controller, int value)
{
    return juce::MidiMessage::controllerEvent (1, controller, value);
}

// One held-note case: what is played, and when the single tone of key 60
// (220 Hz) must still sound and must be gone.
struct HoldCase
{
    const char* name;
    std::vector<std::pair<juce::MidiMessage, double>> events; // at seconds
    double soundsAt;
    double goneAt;
};
} // namespace

// What the pedal holds is decided when it goes down, and lifting it hands a
// note back to its key and the sustain pedal, never cuts one they hold.
TEST (SostenutoPedal, HoldsOnlyKeysDownAtThePressAndLiftingLeavesHeldKeysSounding)
{
    const HoldCase cases[] = {
        { "a key still down when the pedal lifts sounds on until it goes up",
          { { keyOn (60), 0.0 }, { pedal (66, 127), 0.05 }, { pedal (66, 0), 0.15 }, { keyOff (60), 0.3 } },
          0.25,
          0.4 },
        { "a pedal that says down again does not take in a note started since",
          { { pedal (66, 100), 0.0 }, { keyOn (60), 0.05 }, { pedal (66, 127), 0.1 }, { keyOff (60), 0.15 }, { pedal (66, 0), 0.5 } },
          0.12,
          0.3 },
        { "a note only the sustain pedal holds is not taken in, and ends when that lifts",
          { { pedal (64, 127), 0.0 }, { keyOn (60), 0.02 }, { keyOff (60), 0.05 }, { pedal (66, 127), 0.1 }, { pedal (64, 0), 0.2 }, { pedal (66, 0), 0.5 } },
          0.15,
          0.35 },
    };

    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.load ("<region> sample=a.wav key=60 loop_mode=loop_continuous ampeg_release=0.005 pitch_keytrack=0\n");

        std::vector<std::pair<juce::MidiMessage, int>> events;
        for (const auto& [message, seconds] : c.events)
            events.push_back ({ message, samplesAt48k (seconds) });
        const auto sound = sfz.play (samplesAt48k (0.6), events);

        const int window = samplesAt48k (0.03);
        EXPECT_NEAR (toneAt (sound, samplesAt48k (c.soundsAt), window, 220), 0.5f, 0.05f) << c.name << ": still sounding";
        EXPECT_LT (levelOf (sound, samplesAt48k (c.goneAt), window), 1.0e-4f) << c.name << ": gone";
    }
}
