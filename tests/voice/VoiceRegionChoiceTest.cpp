/*
 * Checks which region of an instrument sounds for a given note and velocity. Each region plays a
 * sine with its own period, so the measured fundamental identifies the region, and the RMS level
 * shows that exactly one region sounds. The tests cover key and velocity ranges, the twelve-key
 * reach of SFZ beyond a region's edges (which SoundFonts lack), notes with nothing to play,
 * exclusive classes, and fractional velocities. Helpers build looped regions into a SyntheticBank,
 * and play renders 0.2 s of one note through a fresh VoiceRig.
 */
#include "measure/SoundMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Each region plays a sine of its own period (44.1 kHz recording), so the
// pitch heard tells which region sounds.
Region keysAndVelocities (int loKey, int hiKey, int loVel, int hiVel)
{
    // The loop covers 44000 frames, the same length sineRegion gives the table. Every period used
    // here divides 44000 (for example, 25 frames gives 1760 whole cycles), so the loop joins
    // without a step.
    auto region = loopingRegion (loKey, hiKey, 44000);
    region.loVel = (uint8_t) loVel;
    region.hiVel = (uint8_t) hiVel;
    return region;
}

TableRegion sineRegion (SyntheticBank& bank, double periodFrames, Region region)
{
    return { bank.addTable (sineTable (44000, periodFrames)), region };
}

struct Heard
{
    double hz;
    float level;
};

// A new rig for each call, so no voice from an earlier note is still sounding.
Heard play (const std::shared_ptr<SF2File>& bank, int note, int velocity)
{
    VoiceRig rig (bank);
    rig.noteOn (note, (float) velocity / 127.0f);
    const auto sound = rig.render (samplesIn (0.2));
    const auto* left = sound.getReadPointer (0);
    return { fundamentalFrequency (left, sound.getNumSamples(), VoiceRig::sampleRate), rms (left, sound.getNumSamples()) };
}

// 44100 / periodFrames is the pitch at the root key, and each semitone multiplies it by 2^(1/12).
// For example, hzAt(100, -12) = 441 / 2 = 220.5 Hz.
double hzAt (double periodFrames, int semitones)
{
    return 44100.0 / periodFrames * std::exp2 (semitones / 12.0);
}

// The RMS of one region's sine at full velocity: a peak of 0.5 × 32767 / 32768, divided by √2,
// which is about 0.3535.
constexpr float oneSineLevel = 0.5f * 32767.0f / 32768.0f / 1.41421356f;
} // namespace

TEST (VoiceRegionChoice, TheRegionHoldingKeyAndVelocityIsHeardAtItsOwnLevel)
{
    // Keys 60..72 in two velocity layers, then keys 73..80.
    SyntheticBank builder;
    auto soft = keysAndVelocities (60, 72, 0, 63);
    auto loud = keysAndVelocities (60, 72, 64, 127);
    auto high = keysAndVelocities (73, 80, 0, 127);
    // With no keytracking, every key in a region plays the table's own pitch, so keys 60 and 72
    // both give 441 Hz from the 100-frame soft layer.
    for (auto* r : { &soft, &loud, &high })
        r->keytrack = 0.0f;
    builder.addInstrument ("Velocity layers", 0, 0,
                           { sineRegion (builder, 100.0, soft),
                             sineRegion (builder, 50.0, loud),
                             sineRegion (builder, 200.0, high) });
    const auto bank = builder.build();

    struct Case
    {
        int note, velocity;
        double expectedHz;
    };
    // Each case sits on the edge of a velocity layer or a key range. Periods 100, 50 and 200 give
    // 441, 882 and 220.5 Hz.
    const Case cases[] = {
        { 60, 40, 441.0 },
        { 72, 63, 441.0 },
        { 66, 64, 882.0 },
        { 66, 127, 882.0 },
        { 73, 1, 220.5 },
        { 80, 127, 220.5 },
    };
    for (const auto& c : cases)
    {
        const auto heard = play (bank, c.note, c.velocity);
        EXPECT_NEAR (heard.hz, c.expectedHz, 0.05) << c.note << "/" << c.velocity;
        // For example, velocity 64 gives (64/127)^1.4 ≈ 0.383. If two regions sounded, the level
        // would be well past the 1% tolerance.
        const float velocityGain = std::pow ((float) c.velocity / 127.0f, 1.4f);
        EXPECT_NEAR (heard.level, oneSineLevel * velocityGain, 0.01f * oneSineLevel) << "one region sounds";
    }

    // Keys 59 and 81 lie just outside the key ranges, and key 20 lies far below them. Silence must
    // be exactly zero.
    for (const int outside : { 59, 81, 20 })
        EXPECT_EQ (play (bank, outside, 100).level, 0.0f) << "no region for " << outside;
}

TEST (VoiceRegionChoice, SfzInstrumentsReachTwelveKeysBeyondTheirEdgesSoundFontsDoNot)
{
    SyntheticBank builder;
    const auto low = keysAndVelocities (48, 59, 0, 127);   // 441 Hz at 48
    const auto high = keysAndVelocities (64, 72, 0, 127);  // 220.5 Hz at 64
    // A velocity layer of 100..127 only, 1764 Hz at its root key 30. A softer note at key 36
    // misses it.
    const auto loudBass = keysAndVelocities (30, 40, 100, 127);
    builder.addInstrument ("Edges", 0, 0,
                           { sineRegion (builder, 100.0, low),
                             sineRegion (builder, 200.0, high),
                             sineRegion (builder, 25.0, loudBass) });
    const auto sfz = builder.build (SyntheticBank::Kind::sfz);
    const auto soundFont = builder.build (SyntheticBank::Kind::soundFont);

    struct Case
    {
        int note, velocity;
        double sfzHz; // 0: silent
    };
    // For example, key 84 is 20 semitones above the high region's root 64: 220.5 × 2^(20/12) ≈ 700
    // Hz. Key 36 at velocity 110 is 6 above root 30: 1764 × √2 ≈ 2495 Hz.
    const Case cases[] = {
        { 36, 64, hzAt (100.0, -12) },  // 12 below the lowest key: the edge region, played at the note's pitch
        { 35, 64, 0.0 },                // 13 below: nothing
        { 62, 64, 0.0 },                // in the gap between two regions: nothing
        { 84, 64, hzAt (200.0, 20) },   // 12 above the highest key
        { 85, 64, 0.0 },
        { 36, 110, hzAt (25.0, 6) },    // a loud note finds the bass region itself
    };

    for (const auto& c : cases)
    {
        const auto heard = play (sfz, c.note, c.velocity);
        if (c.sfzHz == 0.0)
            EXPECT_EQ (heard.level, 0.0f) << "SFZ note " << c.note;
        else
            EXPECT_NEAR (heard.hz, c.sfzHz, c.sfzHz * 2.0e-4) << "SFZ note " << c.note;

        // Of these cases, only 36/110 fails this condition, because the loud bass region holds
        // that note in both formats. Every other case must be silent in a SoundFont.
        if (c.note < 30 || c.note > 72 || (c.note > 59 && c.note < 64) || c.velocity < 100)
        {
            EXPECT_EQ (play (soundFont, c.note, c.velocity).level, 0.0f) << "SoundFont note " << c.note;
        }
    }
}

TEST (VoiceRegionChoice, NothingToPlayLeavesTheVoiceFree)
{
    VoiceRig rig (nullptr); // the placeholder sound, before any bank
    rig.noteOn (60);
    EXPECT_TRUE (isSilent (rig.render (1024)));
    EXPECT_EQ (rig.activeVoices(), 0);

    SyntheticBank builder;
    // The instrument has no regions, so no preset index could find one to play.
    builder.addInstrument ("Empty", 0, 0, {});
    VoiceRig empty (builder.build());
    empty.synth.selectPreset (5); // beyond the list
    empty.noteOn (60);
    EXPECT_TRUE (isSilent (empty.render (1024)));
    EXPECT_EQ (empty.activeVoices(), 0);
}

TEST (VoiceRegionChoice, SameExclusiveClassCutsTheOlderVoiceWithoutRelease)
{
    SyntheticBank builder;
    // A constant 0.5 table, looped whole, makes any sounding voice show up as a steady level.
    const int table = builder.addTable (constantTable (4800, 0.5f));
    auto region = [] (int key, float pan, int exclusiveClass) {
        Region r;
        r.loKey = r.hiKey = (uint8_t) key;
        r.pan = pan;
        r.exclusiveClass = exclusiveClass;
        // A two-second release would leave a tail in the next 1024 samples, so a left level of
        // exactly zero shows the voice was cut, not released.
        r.release = 2.0f;
        r.loopStart = 0;
        r.loopEnd = 4800;
        r.loopMode = 1;
        return r;
    };
    // The first note sounds on the left only, the others on the right only.
    builder.addInstrument ("Hats", 0, 0,
                           { { table, region (42, -50.0f, 1) },
                             { table, region (46, 50.0f, 1) },
                             { table, region (50, 50.0f, 0) },
                             { table, region (51, 50.0f, 2) } });
    const auto bank = builder.build();

    struct Case
    {
        int secondNote;
        bool cutsFirst;
    };
    // Key 46 shares class 1 with key 42. Key 50 has class 0 and key 51 has a different class, and
    // neither cuts key 42.
    for (const auto& c : { Case { 46, true }, Case { 50, false }, Case { 51, false } })
    {
        VoiceRig rig (bank);
        rig.noteOn (42);
        // The first note must already sound before the second one arrives.
        rig.render (1024);
        rig.noteOn (c.secondNote);
        const auto sound = rig.render (1024);

        const float leftLevel = rms (sound.getReadPointer (0), sound.getNumSamples());
        if (c.cutsFirst)
            EXPECT_EQ (leftLevel, 0.0f) << "cut at once, no release tail";
        else
            EXPECT_GT (leftLevel, 0.4f) << "note " << c.secondNote << " leaves the first sounding";
        // The second note sounds in every case.
        EXPECT_GT (rms (sound.getReadPointer (1), sound.getNumSamples()), 0.4f);
    }
}

TEST (VoiceRegionChoice, AFractionalVelocityChoosesItsLayerRoundedToTheNearestTiesToEven)
{
    struct Case
    {
        float velocity; // in MIDI steps, finer than MIDI itself carries
        int firstLoud; // the loud layer starts here, the soft one ends just below
        bool loud;
    };
    // Velocities are rounded to whole MIDI steps before the layer is chosen. For example, 63.6 →
    // 64 selects the loud layer, 62.5 → 62 stays below 63, and 61.5 → 62 reaches a loud layer that
    // starts at 62.
    const Case cases[] = {
        { 63.4f, 64, false },
        { 63.6f, 64, true },
        { 62.5f, 63, false }, // a tie goes to the even 62
        { 61.5f, 62, true }, // and to the even 62 here
    };

    for (const auto& c : cases)
    {
        // The soft layer sounds on the left only, the loud one on the right only.
        auto soft = keysAndVelocities (60, 60, 0, c.firstLoud - 1);
        auto loud = keysAndVelocities (60, 60, c.firstLoud, 127);
        soft.pan = -50.0f;
        loud.pan = 50.0f;
        SyntheticBank builder;
        builder.addInstrument ("Layers", 0, 0, { sineRegion (builder, 100.0, soft), sineRegion (builder, 100.0, loud) });

        VoiceRig rig (builder.build());
        // This goes straight to the pool, so the velocity is not cut to MIDI's 7 bits.
        rig.noteOnWithFineVelocity (60, c.velocity / 127.0f);
        const auto sound = rig.render (256);

        const bool leftSounds = rms (sound.getReadPointer (0), sound.getNumSamples()) > 0.0f;
        const bool rightSounds = rms (sound.getReadPointer (1), sound.getNumSamples()) > 0.0f;
        // Exactly one side sounds, so exactly one layer was chosen.
        EXPECT_NE (leftSounds, rightSounds) << "one layer, velocity " << c.velocity;
        EXPECT_EQ (rightSounds, c.loud) << "velocity " << c.velocity;
    }
}
