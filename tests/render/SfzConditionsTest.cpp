#include "SfzRig.h"

#include <gtest/gtest.h>

#include <map>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Plays each of `notes` for 0.1 s (key 60 unless given) and returns the
// pitch heard in each, 0 for silence.
std::vector<int> pitchesPlayed (SfzRig& sfz, const std::vector<SfzRig::Event>& before, int notes, int key = 60)
{
    if (! before.empty())
        sfz.play (samplesAt48k (0.05), before);

    std::vector<int> heard;
    const int length = samplesAt48k (0.1);
    for (int i = 0; i < notes; ++i)
    {
        const auto sound = sfz.play (length, { { keyOn (key), 0 }, { keyOff (key), length - 600 } });
        const float loudness = levelOf (sound, 1000, 2400);
        heard.push_back (loudness < 0.01f ? 0 : (int) std::lround (pitchOf (sound, 1000, 2400) / 10.0) * 10);
        sfz.play (samplesAt48k (0.02));
    }
    return heard;
}

const char* const tones = "<group> loop_mode=loop_continuous ampeg_release=0.005 bend_up=0 bend_down=0\n";
} // namespace

// Round robins take their turn in order, each region counting the notes it
// answers; random ranges split the notes between their regions.
TEST (SfzConditions, SequencesCycleInOrderAndRandomRangesShareTheNotes)
{
    SfzRig sfz;
    for (int hz : { 220, 330, 440, 550 })
        sfz.tone (juce::String (hz), hz);
    sfz.load (juce::String (tones)
              + "<region> sample=220.wav seq_length=4 seq_position=1\n"
                "<region> sample=330.wav seq_length=4 seq_position=2\n"
                "<region> sample=440.wav seq_length=4 seq_position=3\n"
                "<region> sample=550.wav seq_length=4 seq_position=4\n");
    EXPECT_EQ (pitchesPlayed (sfz, {}, 8), (std::vector<int> { 220, 330, 440, 550, 220, 330, 440, 550 }));

    SfzRig random;
    for (int hz : { 220, 440 })
        random.tone (juce::String (hz), hz);
    random.load (juce::String (tones)
                 + "<region> sample=220.wav lorand=0 hirand=0.5\n"
                   "<region> sample=440.wav lorand=0.5 hirand=1\n");
    std::map<int, int> counts;
    for (int hz : pitchesPlayed (random, {}, 40))
        ++counts[hz];
    EXPECT_EQ (counts.count (0), 0u) << "every note plays exactly one of the two";
    EXPECT_GE (counts[220], 10);
    EXPECT_GE (counts[440], 10);
    EXPECT_EQ (counts[220] + counts[440], 40);
}

// Each case plays key 60 (after `before`) on an instrument of two regions
// told apart by pitch; 0 is silence.
TEST (SfzConditions, EachConditionSelectsTheRegionsItShould)
{
    struct Case
    {
        const char* what;
        const char* first; // opcodes of the 220 Hz region
        const char* second; // opcodes of the 440 Hz region
        std::vector<SfzRig::Event> before;
        int channel;
        int heard;
    };
    const juce::MidiMessage wheelUp = juce::MidiMessage::pitchWheel (1, 16000);
    const Case cases[] = {
        { "default keyswitch", "sw_last=c1 sw_default=c1", "sw_last=d1", {}, 1, 220 },
        { "keyswitch d1 chosen", "sw_last=c1 sw_default=c1", "sw_last=d1", { { keyOn (26), 0 }, { keyOff (26), 10 } }, 1, 440 },
        { "keyswitch back to c1", "sw_last=c1 sw_default=c1", "sw_last=d1", { { keyOn (26), 0 }, { keyOn (24), 10 } }, 1, 220 },
        { "no keyswitch, no default", "sw_last=c1", "sw_last=d1", {}, 1, 0 },
        { "sw_down held", "sw_down=c1", "sw_up=c1", { { keyOn (24), 0 } }, 1, 220 },
        { "sw_down not held", "sw_down=c1", "sw_up=c1", {}, 1, 440 },
        { "sw_previous", "sw_previous=62", "sw_previous=61", { { keyOn (62), 0 }, { keyOff (62), 10 } }, 1, 220 },
        { "channel 1", "lochan=1 hichan=1", "lochan=2 hichan=16", {}, 1, 220 },
        { "channel 2", "lochan=1 hichan=1", "lochan=2 hichan=16", {}, 2, 440 },
        { "wheel centred", "lobend=-8192 hibend=100", "lobend=101", {}, 1, 220 },
        { "wheel up", "lobend=-8192 hibend=100", "lobend=101", { { wheelUp, 0 } }, 1, 440 },
        { "first note", "trigger=first", "trigger=legato", {}, 1, 220 },
        { "legato note", "trigger=first", "trigger=legato", { { keyOn (100), 0 } }, 1, 440 },
    };

    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("b", 440);
        sfz.load (juce::String (tones) + "<region> sample=a.wav lokey=40 hikey=70 " + c.first
                  + "\n<region> sample=b.wav lokey=60 hikey=60 " + c.second + "\n");
        if (! c.before.empty())
            sfz.play (samplesAt48k (0.05), c.before);
        const int length = samplesAt48k (0.1);
        const auto sound = sfz.play (length, { { keyOn (60, 127, c.channel), 0 } });
        const bool silent = levelOf (sound, 1000, 2400) < 0.01f;
        const int heard = silent ? 0 : (int) std::lround (pitchOf (sound, 1000, 2400) / 10.0) * 10;
        EXPECT_EQ (heard, c.heard) << c.what;
    }
}

// A keyswitch key sounds nothing, even one close enough below the mapped
// keys that an ordinary note there would borrow the lowest region.
TEST (SfzConditions, AKeyswitchKeyIsSilent)
{
    SfzRig sfz;
    sfz.tone ("a", 220);
    sfz.tone ("r", 660, false, 0.5);
    sfz.load (juce::String (tones) + "<region> sample=a.wav lokey=36 hikey=72 sw_last=30 sw_default=30\n"
              + "<region> sample=r.wav lokey=36 hikey=72 trigger=release\n");
    const auto keyswitch = sfz.play (samplesAt48k (0.2), { { keyOn (30), 0 }, { keyOff (30), samplesAt48k (0.1) } });
    EXPECT_TRUE (isSilent (keyswitch)) << "neither at note-on nor at note-off";
    const auto borrowed = sfz.play (samplesAt48k (0.1), { { keyOn (31), 0 } });
    EXPECT_GT (levelOf (borrowed, 1000, 2400), 0.1f) << "an ordinary key below the range still borrows";
}

// A release region sounds when the key goes up, at its note-on velocity,
// quieter by rt_decay for every second the key was held; a sustain pedal
// holds it back until the pedal lifts.
TEST (SfzConditions, AReleaseRegionSoundsAtNoteOffWithItsNoteOnVelocity)
{
    // The release sample's (660 Hz) amplitude shortly after note-off, and
    // shortly after the pedal lifts when one is held.
    auto releaseLevel = [] (double heldSeconds, int velocity, bool pedal)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("r", 660, false, 0.5);
        sfz.load ("<region> sample=a.wav loop_mode=loop_continuous ampeg_release=0.005\n"
                  "<region> sample=r.wav trigger=release rt_decay=6\n");
        const int held = samplesAt48k (heldSeconds);
        std::vector<SfzRig::Event> events { { keyOn (60, velocity), 0 }, { keyOff (60), held } };
        if (pedal)
            events.insert (events.begin(), { juce::MidiMessage::controllerEvent (1, 64, 127), 0 });
        const auto during = sfz.play (held + samplesAt48k (0.2), events);
        const float afterOff = toneAt (during, held + samplesAt48k (0.05), samplesAt48k (0.1), 660);
        if (! pedal)
            return std::pair<float, float> { afterOff, 0.0f };
        const auto after = sfz.play (samplesAt48k (0.2), { { juce::MidiMessage::controllerEvent (1, 64, 0), 0 } });
        return std::pair<float, float> { afterOff, toneAt (after, samplesAt48k (0.05), samplesAt48k (0.1), 660) };
    };

    const float short127 = releaseLevel (0.1, 127, false).first;
    EXPECT_NEAR (short127, 0.5f * std::pow (10.0f, -0.6f / 20.0f), 0.02f) << "0.1 s held: 0.6 dB down";
    const float long127 = releaseLevel (1.0, 127, false).first;
    EXPECT_NEAR (20.0f * std::log10 (long127 / short127), -5.4f, 0.3f) << "0.9 s longer: 5.4 dB further";
    const float soft = releaseLevel (0.1, 64, false).first;
    EXPECT_NEAR (soft / short127, std::pow (64.0f / 127.0f, 1.4f), 0.02f) << "the note-on's velocity";

    const auto pedalled = releaseLevel (0.1, 127, true);
    EXPECT_LT (pedalled.first, 0.01f) << "held back while the pedal is down";
    EXPECT_GT (pedalled.second, 0.3f) << "sounds when the pedal lifts";
}

// Every key of an sw_lokey..sw_hikey range is a keyswitch, its top key as
// much as the others: pressing one sounds nothing and makes it the last
// keyswitch, so the next note plays the regions whose sw_last names it (none
// when no region does). The key just above the range is an ordinary note,
// borrowing the lowest mapped key's regions. Each case plays the key for
// 0.05 s on a fresh instrument, then key 60; 0 is silence.
TEST (SfzConditions, TheTopKeyOfAKeyswitchRangeIsASilentKeyswitchLikeTheOthers)
{
    struct Case
    {
        int swHiKey;
        int pressed;
        bool pressedIsSilent;
        int nextHeard;
    };
    const Case cases[] = {
        { 38, 36, true, 220 }, // the bottom key, sw_last of the 220 Hz region
        { 38, 38, true, 440 }, // the top key, sw_last of the 440 Hz region
        { 39, 39, true, 0 }, // the top key, no region's sw_last
        { 38, 39, false, 220 }, // just above the range
    };
    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("b", 440);
        sfz.load ("<global> sw_lokey=36 sw_hikey=" + juce::String (c.swHiKey) + "\n" + tones
                  + "<region> sample=a.wav lokey=40 hikey=70 sw_last=36 sw_default=36\n"
                    "<region> sample=b.wav lokey=40 hikey=70 sw_last=38\n");
        const auto pressed = sfz.play (samplesAt48k (0.05), { { keyOn (c.pressed), 0 }, { keyOff (c.pressed), samplesAt48k (0.04) } });
        EXPECT_EQ (levelOf (pressed, 1000, 800) < 0.01f, c.pressedIsSilent) << "key " << c.pressed << " of 36.." << c.swHiKey;

        const int length = samplesAt48k (0.1);
        const auto sound = sfz.play (length, { { keyOn (60), samplesAt48k (0.02) } });
        const int from = samplesAt48k (0.03);
        const bool silent = levelOf (sound, from, 2400) < 0.01f;
        const int heard = silent ? 0 : (int) std::lround (pitchOf (sound, from, 2400) / 10.0) * 10;
        EXPECT_EQ (heard, c.nextHeard) << "key 60 after key " << c.pressed << " of 36.." << c.swHiKey;
    }
}
