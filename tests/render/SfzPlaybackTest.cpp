#include "SfzRig.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

// A one-shot plays on after its note-off; the same sample without it stops.
TEST (SfzPlayback, AOneShotPlaysPastItsNoteOff)
{
    for (const bool oneShot : { true, false })
    {
        SfzRig sfz;
        sfz.tone ("a", 220, false, 0.5);
        sfz.load (juce::String ("<region> sample=a.wav ampeg_release=0.01 ") + (oneShot ? "loop_mode=one_shot" : "loop_mode=no_loop") + "\n");
        const auto sound = sfz.play (samplesAt48k (0.6), { { keyOn (60), 0 }, { keyOff (60), samplesAt48k (0.05) } });
        const float later = toneAt (sound, samplesAt48k (0.2), samplesAt48k (0.2), 220);
        if (oneShot)
        {
            EXPECT_NEAR (later, 0.5f, 0.02f) << "still at full level";
            EXPECT_LT (levelOf (sound, samplesAt48k (0.51), samplesAt48k (0.05)), 1.0e-4f) << "ends with its sample";
        }
        else
        {
            EXPECT_LT (later, 0.001f);
        }
    }
}

// A region of group 2 starting silences those with off_by=2: at once when
// off_mode is fast, with their own release when it is normal; regions of
// other groups go on.
TEST (SfzPlayback, OffByChokesItsGroupFastOrWithRelease)
{
    struct Case
    {
        const char* opcodes; // of the 220 Hz region on key 60
        float after10ms, after250ms; // its amplitude after key 62 starts
    };
    const Case cases[] = {
        { "group=1 off_by=2 off_mode=fast", 0.0f, 0.0f },
        { "group=1 off_by=2 off_mode=normal", 0.5f * 0.74f, 0.0f },
        { "group=1 off_by=3", 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("b", 440);
        sfz.load (juce::String ("<group> loop_mode=loop_continuous ampeg_release=0.5 pitch_keytrack=0\n<region> sample=a.wav key=60 ")
                  + c.opcodes + "\n<region> sample=b.wav key=62 group=2\n");
        const int second = samplesAt48k (0.1);
        const auto sound = sfz.play (second + samplesAt48k (0.3), { { keyOn (60), 0 }, { keyOn (62), second } });
        // (a 0.5 s release to -100 dB is at 0.74 after 13 ms, 0.003 after 0.25 s)
        const int window = samplesAt48k (0.02);
        EXPECT_NEAR (toneAt (sound, second - window, window, 220), 0.5f, 0.02f) << c.opcodes;
        EXPECT_NEAR (toneAt (sound, second + samplesAt48k (0.003), window, 220), c.after10ms, 0.08f) << c.opcodes;
        EXPECT_NEAR (toneAt (sound, second + samplesAt48k (0.25), window, 220), c.after250ms, 0.01f) << c.opcodes;
        EXPECT_NEAR (toneAt (sound, second + samplesAt48k (0.1), window, 440), 0.5f, 0.02f) << c.opcodes << ": the new group sounds";
    }
}

// polyphony keeps a group to so many notes, the oldest giving way;
// note_polyphony does so per key, and with note_selfmask on a softer note
// does not take a louder one (it stays silent instead).
TEST (SfzPlayback, PolyphonyLimitsTakeTheOldestNotes)
{
    struct Case
    {
        const char* opcodes;
        int secondKey, secondVelocity;
        float firstAfter, secondAfter; // gains heard 50 ms after the second note
    };
    const float soft = std::pow (64.0f / 127.0f, 1.4f);
    const float releasing = std::pow (10.0f, -5.0f * 0.05f); // 50 ms into a 1 s release to -100 dB
    const Case cases[] = {
        { "", 64, 127, 1.0f, 1.0f },
        { "polyphony=1", 64, 127, 0.0f, 1.0f },
        { "polyphony=2", 64, 127, 1.0f, 1.0f },
        { "note_polyphony=1 note_selfmask=off", 60, 64, 0.0f, soft },
        { "note_polyphony=1", 60, 64, releasing, 0.0f },
        { "note_polyphony=1", 60, 127, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("b", 440);
        // Two regions so the notes are told apart by pitch even on one key:
        // the first note plays 220 Hz, the second 440 Hz (sequence turns).
        sfz.load (juce::String ("<group> loop_mode=loop_continuous ampeg_release=1 pitch_keytrack=0 seq_length=2 ") + c.opcodes
                  + "\n<region> sample=a.wav seq_position=1\n<region> sample=b.wav seq_position=2\n");
        const int second = samplesAt48k (0.1);
        const auto sound = sfz.play (second + samplesAt48k (0.1), { { keyOn (60), 0 }, { keyOn (c.secondKey, c.secondVelocity), second } });
        const int from = second + samplesAt48k (0.04);
        const int window = samplesAt48k (0.02);
        EXPECT_NEAR (toneAt (sound, from, window, 220) / 0.5f, c.firstAfter, 0.05f) << c.opcodes << " first";
        EXPECT_NEAR (toneAt (sound, from, window, 440) / 0.5f, c.secondAfter, 0.05f) << c.opcodes << " second";
    }
}

// offset starts the recording later, end stops it early: a file of 220 Hz
// then 440 Hz, half a second each.
TEST (SfzPlayback, OffsetAndEndChooseThePartOfTheRecordingPlayed)
{
    SfzRig sfz;
    auto frames = sineWave (24000, 220.0, 48000.0);
    const auto upper = sineWave (24000, 440.0, 48000.0);
    frames.insert (frames.end(), upper.begin(), upper.end());
    WavWriter wav;
    wav.sampleRate = 48000;
    wav.channels = { frames };
    wav.writeTo (sfz.fixture.folder().getChildFile ("two.wav"));
    sfz.load ("<region> sample=two.wav key=60 offset=24000\n<region> sample=two.wav key=62 pitch_keycenter=62 end=11999\n");

    const auto late = sfz.play (samplesAt48k (0.6), { { keyOn (60), 0 }, { keyOff (60), samplesAt48k (0.55) } });
    EXPECT_NEAR (pitchOf (late, 1000, 4800), 440.0, 1.0);
    EXPECT_GT (levelOf (late, samplesAt48k (0.45), 2000), 0.3f);
    EXPECT_LT (levelOf (late, samplesAt48k (0.51), 2000), 1.0e-4f) << "half a second of file left";

    const auto early = sfz.play (samplesAt48k (0.3), { { keyOn (62), 0 } });
    EXPECT_NEAR (pitchOf (early, 1000, 4800), 220.0, 1.0);
    EXPECT_LT (levelOf (early, samplesAt48k (0.26), 2000), 1.0e-4f) << "a quarter second of file";
}

// count plays the whole sample so many times and then stops, whatever the
// note-off or a loop in the file says; no_loop plays it once. The sample is
// 0.1 s of 220 Hz (whole periods, so the passes join without a step).
TEST (SfzPlayback, CountPlaysTheSampleSoManyTimesThenStops)
{
    struct Case
    {
        const char* opcodes;
        bool fileLoop; // the file carries a loop of its own
        double noteOff, soundsFor; // seconds
    };
    const Case cases[] = {
        { "count=3", false, 0.05, 0.3 },
        { "count=1", false, 0.05, 0.1 },
        { "count=2 loop_mode=loop_continuous", true, 0.5, 0.2 },
        { "loop_mode=no_loop", true, 0.5, 0.1 },
    };
    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220, c.fileLoop, 0.1);
        sfz.load (juce::String ("<region> sample=a.wav ampeg_release=0.01 ") + c.opcodes + "\n");
        const auto sound = sfz.play (samplesAt48k (0.6), { { keyOn (60), 0 }, { keyOff (60), samplesAt48k (c.noteOff) } });

        const int last = lastSampleAbove (sound.getReadPointer (0), sound.getNumSamples(), 1.0e-3f);
        EXPECT_NEAR (last / 48000.0, c.soundsFor, 0.003) << c.opcodes;
        EXPECT_NEAR (toneAt (sound, samplesAt48k (c.soundsFor - 0.05), samplesAt48k (0.04), 220), 0.5f, 0.02f)
            << c.opcodes << ": the last pass at full level";
    }
}
