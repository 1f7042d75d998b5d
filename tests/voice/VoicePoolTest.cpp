#include "VoiceRig.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr int poolSize = 8; // four stereo notes
constexpr float noteLevel = 0.1f;
constexpr float attackSeconds = 0.01f;

// Every key plays one stereo recording whose channels hold the same
// constant: as long as both sides of every note sound together, the left
// and right outputs are equal sample for sample, and their level counts the
// notes. A 10 ms attack keeps note onsets smooth, so a click can only come
// from a note that is cut.
std::shared_ptr<SF2File> stereoConstantBank()
{
    SyntheticBank builder;
    const int table = builder.addTable (constantTable (4800, noteLevel));
    Region left;
    left.loopStart = 0;
    left.loopEnd = 4800;
    left.loopMode = 1;
    left.attack = attackSeconds;
    left.release = 5.0f;
    left.stereoPair = 1;
    left.stereoChannel = StereoChannel::left;
    left.pan = -50.0f;
    Region right = left;
    right.stereoChannel = StereoChannel::right;
    right.pan = 50.0f;
    builder.addInstrument ("Stereo", 0, 0, { { table, left }, { table, right } });
    return builder.build();
}

// Which channels each sounding note holds, by key.
std::map<int, std::multiset<StereoChannel>> soundingNotes (const VoicePool& pool)
{
    std::map<int, std::multiset<StereoChannel>> notes;
    for (int i = 0; i < pool.getNumVoices(); ++i)
    {
        const auto* voice = pool.getVoice (i);
        if (voice->isVoiceActive())
            notes[voice->getCurrentlyPlayingNote()].insert (voice->currentRegion()->stereoChannel);
    }
    return notes;
}

const std::multiset<StereoChannel> bothSides { StereoChannel::left, StereoChannel::right };

float level (const juce::AudioBuffer<float>& sound, int at)
{
    return sound.getSample (0, at) / (noteLevel * 32767.0f / 32768.0f);
}
} // namespace

TEST (VoicePool, WhenVoicesRunOutTheOldestNoteIsTakenWholeAndFadesWithoutAClick)
{
    VoiceRig rig (stereoConstantBank(), poolSize);
    for (int note = 60; note < 64; ++note)
        rig.noteOn (note, 1.0f, (note - 60) * 100);
    rig.render (samplesIn (0.1));
    ASSERT_EQ (rig.activeVoices(), poolSize);

    const int stealAt = 1000;
    rig.noteOn (64, 1.0f, stealAt);
    const auto sound = rig.render (samplesIn (0.1));

    const auto notes = soundingNotes (rig.synth);
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes.count (60), 0u) << "the oldest note went";
    for (const auto& [key, sides] : notes)
        EXPECT_EQ (sides, bothSides) << "note " << key;

    const int n = sound.getNumSamples();
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (sound.getSample (0, i), sound.getSample (1, i)) << "one side of a note without the other at " << i;

    // The taken note fades out over a couple of milliseconds while the new
    // one rises through its attack: no jump anywhere near a whole note's level.
    EXPECT_LT (largestStep (sound.getReadPointer (0), n), noteLevel * 0.05f);
    EXPECT_LE (peak (sound.getReadPointer (0), n), 5.0f * noteLevel);
    const int fadeSamples = samplesIn (VoicePool::stealFadeSeconds);
    EXPECT_LE (samplesIn (VoicePool::stealFadeSeconds), samplesIn (0.005)) << "a few milliseconds at most";
    EXPECT_NEAR (level (sound, stealAt + fadeSamples + 2), 3.0f + (float) (fadeSamples + 2) / samplesIn (attackSeconds), 0.02f)
        << "the taken note is gone once its fade ends";
    EXPECT_NEAR (level (sound, n - 1), 4.0f, 1.0e-3f);
    EXPECT_EQ (rig.synth.fadingVoiceCount(), 0);
}

TEST (VoicePool, AReleasedNoteIsTakenBeforeOlderHeldOnes)
{
    VoiceRig rig (stereoConstantBank(), poolSize);
    for (int note = 60; note < 64; ++note)
        rig.noteOn (note);
    rig.noteOff (62, 100); // its release lasts 5 s: still sounding
    rig.render (2048);
    ASSERT_EQ (rig.activeVoices(), poolSize);

    rig.noteOn (64);
    rig.render (2048);

    const auto notes = soundingNotes (rig.synth);
    EXPECT_EQ (notes.count (62), 0u);
    EXPECT_EQ (notes.size(), 4u);
    for (const auto& [key, sides] : notes)
        EXPECT_EQ (sides, bothSides) << "note " << key;
}

TEST (VoicePool, PolyphonyCountsEveryVoiceOfANote)
{
    // A stereo note takes two of the eight voices: a fifth note takes the
    // first whole, a silent note takes nothing. Rendered for less than the
    // fade, so the taken note is still fading.
    VoiceRig rig (stereoConstantBank(), poolSize);
    for (int note = 60; note < 65; ++note)
        rig.noteOn (note, 1.0f, note - 60);
    rig.render (samplesIn (VoicePool::stealFadeSeconds) / 2);
    EXPECT_EQ (rig.activeVoices(), poolSize);
    EXPECT_EQ (soundingNotes (rig.synth).size(), 4u);
    EXPECT_EQ (rig.synth.fadingVoiceCount(), 2) << "both sides of the taken note fade";

    rig.synth.selectPreset (3); // no instrument there: notes are silent
    rig.noteOn (70);
    rig.render (512);
    EXPECT_EQ (soundingNotes (rig.synth).size(), 4u) << "nothing taken for a note that plays nothing";
}
