/*
 * Checks how a SoundFont bank becomes playable regions: each test writes a small bank with
 * Sf2Writer, reads it back through readWritten and inspects the Region values of preset 0.
 * OneRegionBank fixes one preset over one instrument over one sample, with optional global zones
 * at both levels, and writer() lays them out in that order with the sample and instrument links
 * appended last. Its region() reads the bank again on every call and keeps the outcome in
 * lastRead, because a region's samples point into that bank. The tests vary generators at each
 * level to pin down key and velocity ranges, sample windows and loops, root key and rate, tuning,
 * envelope times, zone order, stereo links and damaged tables.
 */
#include "Sf2TestSupport.h"

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
using Zone = Sf2Writer::Zone;
using G = Sf2Writer;

// Generator numbers under the short names the tests use.
enum : int
{
    startOffset = sf2::startAddrsOffset,
    endOffset = sf2::endAddrsOffset,
    loopStartOffset = sf2::startloopAddrsOffset,
    loopEndOffset = sf2::endloopAddrsOffset,
    startCoarse = sf2::startAddrsCoarseOffset,
    endCoarse = sf2::endAddrsCoarseOffset,
    pan = sf2::pan,
    delay = sf2::delayVolEnv,
    attack = sf2::attackVolEnv,
    hold = sf2::holdVolEnv,
    decay = sf2::decayVolEnv,
    sustain = sf2::sustainVolEnv,
    release = sf2::releaseVolEnv,
    loopStartCoarse = sf2::startloopAddrsCoarseOffset,
    attenuation = sf2::initialAttenuation,
    loopEndCoarse = sf2::endloopAddrsCoarseOffset,
    coarseTune = sf2::coarseTune,
    fineTune = sf2::fineTune,
    sampleModes = sf2::sampleModes,
    scaleTuning = sf2::scaleTuning,
    exclusiveClass = sf2::exclusiveClass,
    // Called rootKey in the tables, this is the overriding generator, not the sample header's own
    // root key field that OneRegionBank sets.
    rootKey = sf2::overridingRootKey,
};

// One preset over one instrument over one sample. The global zones, when
// given, come first in their bag lists.
struct OneRegionBank
{
    Sf2Writer::Sample sample;
    Zone instrumentZone, instrumentGlobal, presetZone, presetGlobal;

    // Gives the sample 1000 frames whose values count from 1 (the first test reads samples[0] as 1
    // and samples[999] as 1000), so a region's first value tells where its window starts; root 64
    // and the loop 100 to 900 are the values later tests override.
    OneRegionBank()
    {
        sample.frames = countingFrames (1000);
        sample.rootKey = 64;
        sample.loopStart = 100;
        sample.loopEnd = 900;
    }

    Sf2Writer writer() const
    {
        Sf2Writer sf2;
        // It also puts the tested sample second in the chunk, so a window that ignored the
        // sample's own start would read the filler's frames instead.
        sf2.addSample (countingFrames (50), 44100, 60); // something before, so offsets are not 0
        // Added last, the tested sample ends just before the zero frames that close the sample
        // chunk, which WindowsOutsideTheSampleChunkAreDropped relies on.
        const int s = sf2.addSample (sample);

        std::vector<Zone> instZones;
        // An empty global zone is not written at all, so a test that wants the global zone present
        // must give it at least one generator, as the range test does with neutral values.
        if (! instrumentGlobal.empty())
            instZones.push_back (instrumentGlobal);
        instZones.push_back (instrumentZone);
        // The sample link goes last in the zone, after the test's generators; only the copy in
        // instZones gets it, so the members stay as set and writer() can run again.
        instZones.back().push_back (G::sample (s));
        const int inst = sf2.addInstrument ("I", instZones);

        std::vector<Zone> presetZones;
        if (! presetGlobal.empty())
            presetZones.push_back (presetGlobal);
        presetZones.push_back (presetZone);
        // Likewise the instrument link ends the preset zone, and the preset global zone gets none.
        presetZones.back().push_back (G::instrument (inst));
        // Bank 0, program 0: the only preset, which the tests look up as regionsForPreset (0).
        sf2.addPreset ("P", 0, 0, presetZones);
        return sf2;
    }

    // The bank and its regions of preset 0.
    ReadOutcome read() const
    {
        auto outcome = readWritten (writer());
        // EXPECT rather than ASSERT: a read failure is recorded with its error text and the
        // outcome is still handed back to the test.
        EXPECT_TRUE (outcome.ok) << outcome.error;
        return outcome;
    }

    // The region points into the bank's samples, so the bank is kept until
    // the next call.
    Region region() const
    {
        // Each call replaces lastRead, so a Region kept from an earlier call points into a bank
        // that is already gone; AddressOffsetsMoveTheWindowWithCoarseParts reassigns r instead of
        // keeping both.
        lastRead = read();
        const auto& outcome = lastRead;
        const auto& regions = outcome.bank->regionsForPreset (0);
        // Anything but exactly one region is a failure here; a default Region is returned so the
        // calling test can still go on with its own checks.
        if (regions.size() != 1)
        {
            ADD_FAILURE() << regions.size() << " regions";
            return {};
        }
        // The invariants are checked against the same bank whose sample memory the region points
        // into.
        expectRegionInvariants (regions[0], *outcome.bank);
        return regions[0];
    }

    // mutable so that the const region() can keep the outcome, and with it the bank, alive until
    // the next call.
    mutable ReadOutcome lastRead;
};

// Frames first, first + 1, up to first + n - 1; framesFrom (100, 10) gives 100 to 109, so
// samples[0] tells which sample a region plays.
std::vector<int16_t> framesFrom (int first, int n)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back ((int16_t) (first + i));
    return frames;
}
} // namespace

TEST (SoundFontRegions, PlainZoneTakesTheSampleHeaderAndDefaults)
{
    OneRegionBank b;
    // A rate and pitch correction unlike any default, so the values read back can only have come
    // from the header.
    b.sample.sampleRate = 22050;
    b.sample.pitchCorrection = -7;
    const auto outcome = b.read();
    const auto& r = outcome.bank->regionsForPreset (0).at (0);

    EXPECT_EQ (r.loKey, 0);
    EXPECT_EQ (r.hiKey, 127);
    EXPECT_EQ (r.loVel, 0);
    EXPECT_EQ (r.hiVel, 127);
    EXPECT_EQ (r.length, 1000);
    EXPECT_EQ (r.samples[0], 1);
    EXPECT_EQ (r.samples[999], 1000);
    EXPECT_EQ (r.loopStart, 100);
    EXPECT_EQ (r.loopEnd, 900);
    EXPECT_EQ (r.sampleRate, 22050.0);
    EXPECT_EQ (r.rootKey, 64);
    EXPECT_EQ (r.pitchCorrection, -7);
    EXPECT_EQ (r.coarseTune, 0);
    EXPECT_EQ (r.fineTune, 0);
    EXPECT_EQ (r.keytrack, 100.0f);
    EXPECT_EQ (r.loopMode, 0);
    EXPECT_EQ (r.attenuation, 0.0f);
    EXPECT_EQ (r.pan, 0.0f);
    EXPECT_EQ (r.exclusiveClass, 0);
    // 0.0009766 s is 2 to the power -10, the time of the -12000 timecents default (-12000 / 1200 =
    // -10 octaves), which TimecentsConversion checks as well.
    EXPECT_NEAR (r.delay, 0.0009766f, 1e-7);
    EXPECT_NEAR (r.attack, 0.0009766f, 1e-7);
    EXPECT_NEAR (r.hold, 0.0009766f, 1e-7);
    EXPECT_NEAR (r.decay, 0.0009766f, 1e-7);
    // Release has the same -12000 timecents default but reads as 0.015 s, the floor that a
    // shortened release also keeps.
    EXPECT_EQ (r.release, 0.015f);
    EXPECT_EQ (r.sustainAttenuation, 0.0f);

    // In place: the window lies inside the file's own bytes.
    expectRegionInvariants (r, *outcome.bank);
}

TEST (SoundFontRegions, KeyAndVelocityRangesAreWhatBothLevelsHold)
{
    // Within each level the zone's own range replaces its global zone's;
    // the instrument level and the preset level are then intersected.
    struct Case
    {
        const char* what;
        Zone zone, instrumentGlobal, presetZone, presetGlobal;
        int lo, hi; // -1: no region
    };
    // Worked: in "high-low swapped", 72..60 and 90..65 are read as 60..72 and 65..90, whose
    // overlap is 65..72; in "touching ranges", 60..72 and 0..60 share key 60 alone.
    const Case cases[] = {
        { "none", {}, {}, {}, {}, 0, 127 },
        { "preset only", {}, {}, { G::keyRange (10, 20) }, {}, 10, 20 },
        { "instrument global only", {}, { G::keyRange (30, 40) }, {}, {}, 30, 40 },
        { "zone replaces instrument global", { G::keyRange (60, 72) }, { G::keyRange (30, 40) }, {}, {}, 60, 72 },
        { "preset splits the instrument", { G::keyRange (0, 127) }, {}, { G::keyRange (0, 59) }, {}, 0, 59 },
        { "both narrow", { G::keyRange (60, 72) }, {}, { G::keyRange (66, 90) }, {}, 66, 72 },
        { "instrument global and preset", {}, { G::keyRange (30, 40) }, { G::keyRange (35, 50) }, {}, 35, 40 },
        { "preset global when the preset zone has none", {}, {}, {}, { G::keyRange (10, 20) }, 10, 20 },
        { "preset zone replaces preset global", {}, {}, { G::keyRange (50, 60) }, { G::keyRange (10, 20) }, 50, 60 },
        { "no overlap leaves the region out", { G::keyRange (60, 72) }, {}, { G::keyRange (0, 48) }, {}, -1, -1 },
        { "touching ranges share one", { G::keyRange (60, 72) }, {}, { G::keyRange (0, 60) }, {}, 60, 60 },
        { "high-low swapped", { G::keyRange (72, 60) }, {}, { G::keyRange (90, 65) }, {}, 65, 72 },
        { "second of two wins", { G::keyRange (1, 2), G::keyRange (5, 9) }, {}, {}, {}, 5, 9 },
    };

    for (const auto& c : cases)
    {
        for (const bool velocity : { false, true })
        {
            // The same cases once for keys and once for velocities.
            auto asVelocity = [velocity] (Zone z)
            {
                if (velocity)
                    for (auto& g : z)
                        g.number = 44;
                return z;
            };

            OneRegionBank b;
            b.instrumentZone = asVelocity (c.zone);
            b.instrumentGlobal = asVelocity (c.instrumentGlobal);
            b.presetZone = asVelocity (c.presetZone);
            b.presetGlobal = asVelocity (c.presetGlobal);
            // A global zone needs something in it to be written.
            if (b.instrumentGlobal.empty())
                b.instrumentGlobal = { G::gen (exclusiveClass, 0) };
            if (b.presetGlobal.empty())
                b.presetGlobal = { G::gen (fineTune, 0) };
            const auto what = juce::String (c.what) + (velocity ? " (velocity)" : "");

            // An empty result is checked through read(), since region() would record a failure for
            // anything other than one region.
            if (c.lo < 0)
            {
                const auto outcome = b.read();
                EXPECT_TRUE (outcome.bank->regionsForPreset (0).empty()) << what;
                continue;
            }

            const auto r = b.region();
            EXPECT_EQ (velocity ? r.loVel : r.loKey, c.lo) << what;
            EXPECT_EQ (velocity ? r.hiVel : r.hiKey, c.hi) << what;
            // The dimension not under test must stay at its full 0 to 127.
            EXPECT_EQ (velocity ? r.loKey : r.loVel, 0) << what;
            EXPECT_EQ (velocity ? r.hiKey : r.hiVel, 127) << what;
        }
    }
}

TEST (SoundFontRegions, AddressOffsetsMoveTheWindowWithCoarseParts)
{
    // A sample longer than two coarse steps of 32768 frames.
    OneRegionBank b;
    b.sample.frames.resize (70000);
    for (size_t i = 0; i < b.sample.frames.size(); ++i)
        b.sample.frames[i] = (int16_t) (i % 20000);
    b.sample.loopStart = 40000;
    b.sample.loopEnd = 60000;
    // Worked: start = 5 + 1 * 32768 = 32773 and end = 70000 - 100 = 69900 (coarse -0 adds
    // nothing), so the length is 37127, the first value is 32773 % 20000 = 12773, and the loop
    // 40010..59990 becomes 7237..27217 relative to the window.
    b.instrumentZone = { G::gen (startOffset, 5), G::gen (startCoarse, 1), G::gen (endOffset, -100), G::gen (endCoarse, -0), G::gen (loopStartOffset, 10), G::gen (loopEndOffset, -10) };
    auto r = b.region();
    const int start = 5 + 32768;
    EXPECT_EQ (r.length, 70000 - 100 - start);
    EXPECT_EQ (r.samples[0], (start % 20000));
    EXPECT_EQ (r.loopStart, 40010 - start);
    EXPECT_EQ (r.loopEnd, 59990 - start);

    // Negative coarse parts alone: the end moves back one step to 37232, the window still starts
    // at 0, and both loop points move back by 32768 to 7232 and 27232, inside the window.
    b.instrumentZone = { G::gen (endCoarse, -1), G::gen (loopStartCoarse, -1), G::gen (loopEndCoarse, -1) };
    r = b.region();
    EXPECT_EQ (r.length, 70000 - 32768);
    EXPECT_EQ (r.loopStart, 40000 - 32768);
    EXPECT_EQ (r.loopEnd, 60000 - 32768);
}

TEST (SoundFontRegions, WindowsOutsideTheSampleChunkAreDropped)
{
    struct Case
    {
        const char* what;
        Zone zone;
        bool kept;
    };
    // The sample is the last one: 1000 frames, then 46 zero frames, then the
    // chunk ends.
    const Case cases[] = {
        { "end inside the zero frames", { G::gen (endOffset, 46) }, true },
        { "end past the chunk", { G::gen (endOffset, 47) }, false },
        { "end far past by coarse", { G::gen (endCoarse, 5) }, false },
        { "start before the chunk", { G::gen (startCoarse, -1) }, false },
        { "start at end", { G::gen (startOffset, 1000) }, false },
        { "start after end", { G::gen (startOffset, 999), G::gen (endOffset, -2) }, false },
        { "one frame", { G::gen (startOffset, 999) }, true },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        b.instrumentZone = c.zone;
        const auto outcome = b.read();
        // A dropped window removes the region outright instead of shortening it.
        EXPECT_EQ (outcome.bank->regionsForPreset (0).size(), c.kept ? 1u : 0u) << c.what;
        // The preset stays listed even when it plays nothing.
        EXPECT_EQ (outcome.bank->presets.size(), 1u);
    }
}

TEST (SoundFontRegions, LoopIsCutToTheWindow)
{
    struct Case
    {
        const char* what;
        uint32_t loopStart, loopEnd;
        Zone zone;
        int expectedStart, expectedEnd;
    };
    // Worked: with startOffset 200 the loop 100..900 moves to -100..700 and its start is raised to
    // 0; with endOffset -400 the window is 600 frames, so a loop starting at 600 has nothing left
    // and reads as 0..0, as does a loop whose start lies after its end.
    const Case cases[] = {
        { "inside", 100, 900, {}, 100, 900 },
        { "end beyond the window", 100, 1200, {}, 100, 1000 },
        { "end cut by a shorter window", 100, 900, { G::gen (endOffset, -500) }, 100, 500 },
        { "start before a moved window", 100, 900, { G::gen (startOffset, 200) }, 0, 700 },
        { "start at the cut end", 600, 900, { G::gen (endOffset, -400) }, 0, 0 },
        { "start after the end", 800, 700, {}, 0, 0 },
        { "no loop points", 0, 0, {}, 0, 0 },
        { "whole window", 0, 1000, {}, 0, 1000 },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        b.sample.loopStart = c.loopStart;
        b.sample.loopEnd = c.loopEnd;
        b.instrumentZone = c.zone;
        const auto r = b.region();
        EXPECT_EQ (r.loopStart, c.expectedStart) << c.what;
        EXPECT_EQ (r.loopEnd, c.expectedEnd) << c.what;
    }
}

TEST (SoundFontRegions, RootKeyAndSampleRate)
{
    struct Case
    {
        const char* what;
        int recordedPitch;
        Zone zone;
        uint32_t rate;
        int expectedRoot;
        double expectedRate;
    };
    // The rate cases pin a lower limit: 100 is kept while 99 and 0 read as 44100; root keys above
    // 127 from either source read as 127, and an override of -1 leaves the header's pitch in
    // force.
    const Case cases[] = {
        { "recorded pitch", 64, {}, 44100, 64, 44100.0 },
        { "overriding root key", 64, { G::gen (rootKey, 50) }, 48000, 50, 48000.0 },
        { "overriding -1 falls back", 64, { G::gen (rootKey, -1) }, 32000, 64, 32000.0 },
        { "overriding clamped", 64, { G::gen (rootKey, 300) }, 100, 127, 100.0 },
        { "recorded pitch clamped", 255, {}, 99, 127, 44100.0 },
        { "rate 0", 60, {}, 0, 60, 44100.0 },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        // The header's pitch is one byte, so 255 is the largest value a bank can hold there.
        b.sample.rootKey = (uint8_t) c.recordedPitch;
        b.sample.sampleRate = c.rate;
        b.instrumentZone = c.zone;
        const auto r = b.region();
        EXPECT_EQ (r.rootKey, c.expectedRoot) << c.what;
        EXPECT_EQ (r.sampleRate, c.expectedRate) << c.what;
    }
}

TEST (SoundFontRegions, PresetLevelAddsTuningAttenuationAndPan)
{
    struct Case
    {
        const char* what;
        Zone zone, presetZone, presetGlobal;
        int coarse, fine;
        float attenuation, pan;
    };
    // Pan is read in tenths, so -200 gives -20 and 250 gives 25; each value is the instrument's
    // plus the preset's, e.g. coarse 2 + -12 = -10, attenuation 60 + 40 = 100, and global 3 + zone
    // 1 = 4; in the last case the preset zone's coarse tune and pan replace the global's 3 and
    // -100 outright, giving 5 and 10.
    const Case cases[] = {
        { "zone only", { G::gen (coarseTune, 2), G::gen (fineTune, -10), G::gen (attenuation, 60), G::gen (pan, -200) }, {}, {}, 2, -10, 60.0f, -20.0f },
        { "zone plus preset zone",
          { G::gen (coarseTune, 2), G::gen (fineTune, 10), G::gen (attenuation, 60), G::gen (pan, 0) },
          { G::gen (coarseTune, -12), G::gen (fineTune, 5), G::gen (attenuation, 40), G::gen (pan, 250) },
          {},
          -10,
          15,
          100.0f,
          25.0f },
        { "preset global when the preset zone has none",
          { G::gen (coarseTune, 1) },
          {},
          { G::gen (coarseTune, 3), G::gen (fineTune, 7), G::gen (attenuation, -20), G::gen (pan, -500) },
          4,
          7,
          -20.0f,
          -50.0f },
        { "preset zone over preset global",
          {},
          { G::gen (coarseTune, 5), G::gen (pan, 100) },
          { G::gen (coarseTune, 3), G::gen (pan, -100) },
          5,
          0,
          0.0f,
          10.0f },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        b.instrumentZone = c.zone;
        b.presetZone = c.presetZone;
        b.presetGlobal = c.presetGlobal;
        const auto r = b.region();
        EXPECT_EQ (r.coarseTune, c.coarse) << c.what;
        EXPECT_EQ (r.fineTune, c.fine) << c.what;
        EXPECT_FLOAT_EQ (r.attenuation, c.attenuation) << c.what;
        EXPECT_FLOAT_EQ (r.pan, c.pan) << c.what;
    }
}

TEST (SoundFontRegions, PresetLevelModeClassRootAndOffsetsAreIgnored)
{
    OneRegionBank b;
    // Each of these four is set at the preset level only; every value read equals the plain
    // region's from the first test, so none of them was applied.
    b.presetZone = { G::gen (sampleModes, 1), G::gen (exclusiveClass, 3), G::gen (rootKey, 10), G::gen (startOffset, 10) };
    const auto r = b.region();
    EXPECT_EQ (r.loopMode, 0);
    EXPECT_EQ (r.exclusiveClass, 0);
    EXPECT_EQ (r.rootKey, 64);
    EXPECT_EQ (r.length, 1000);
}

// The preset level's volume envelope and scale tuning are relative: they add
// to the instrument level's (or to the standard's default), the preset zone's
// own over its global zone's, and the sum stays in the standard's range.
TEST (SoundFontRegions, PresetLevelEnvelopeAndScaleTuningAddToTheInstruments)
{
    struct Case
    {
        const char* what;
        Zone instrumentZone, presetZone, presetGlobal;
        // A pointer to a Region member picks which field each case checks, so one table covers
        // times, sustain and key tracking.
        float Region::*field;
        float expected;
    };
    // Worked: release -1200 + 2400 = 1200 timecents = 2 s; the default -12000 + 10800 = -1200 =
    // 0.5 s; -1200 - 8000 = -9200 falls under the 0.015 s floor; decay 6000 + 6000 is cut to 8000,
    // 2^(8000/1200) ≈ 101.594 s; delay 6400 is cut to 5000 ≈ 17.959 s; sustain 2000 is cut to
    // 1440; scale tuning's default 100 - 100 = 0.
    const Case cases[] = {
        { "release adds to the zone's", { G::gen (release, -1200) }, { G::gen (release, 2400) }, {}, &Region::release, 2.0f },
        { "release adds to the default", {}, { G::gen (release, 10800) }, {}, &Region::release, 0.5f },
        { "shortened release keeps its floor", { G::gen (release, -1200) }, { G::gen (release, -8000) }, {}, &Region::release, 0.015f },
        { "attack from the preset global", { G::gen (attack, 0) }, {}, { G::gen (attack, 1200) }, &Region::attack, 2.0f },
        { "preset zone over preset global", { G::gen (hold, 0) }, { G::gen (hold, -1200) }, { G::gen (hold, 1200) }, &Region::hold, 0.5f },
        { "decay clamped to 8000", { G::gen (decay, 6000) }, { G::gen (decay, 6000) }, {}, &Region::decay, 101.59367f },
        { "delay clamped to 5000", { G::gen (delay, 4000) }, { G::gen (delay, 2400) }, {}, &Region::delay, 17.959393f },
        { "sustain adds", { G::gen (sustain, 300) }, { G::gen (sustain, 200) }, {}, &Region::sustainAttenuation, 500.0f },
        { "sustain clamped to 1440", { G::gen (sustain, 1000) }, { G::gen (sustain, 1000) }, {}, &Region::sustainAttenuation, 1440.0f },
        { "scale tuning adds", { G::gen (scaleTuning, 50) }, { G::gen (scaleTuning, 25) }, {}, &Region::keytrack, 75.0f },
        { "scale tuning adds to the default", {}, { G::gen (scaleTuning, -100) }, {}, &Region::keytrack, 0.0f },
        { "-32768 is no stage whatever the preset adds", { G::gen (attack, -32768) }, { G::gen (attack, 1200) }, {}, &Region::attack, 0.0f },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        b.instrumentZone = c.instrumentZone;
        b.presetZone = c.presetZone;
        b.presetGlobal = c.presetGlobal;
        // The tolerance is relative, so the cases that expect 0 must come out exactly 0.
        EXPECT_NEAR (b.region().*c.field, c.expected, c.expected * 1.0e-5f) << c.what;
    }
}

TEST (SoundFontRegions, InstrumentGlobalGivesEveryGeneratorItsZonesLeaveUnset)
{
    OneRegionBank b;
    // Worked: delay -1200 = 0.5 s, attack 0 = 1 s, hold 1200 = 2 s, decay 2400 = 4 s, release
    // -2400 = 0.25 s; pan 300 reads as 30, and startOffset 10 shortens the 1000-frame window to
    // 990.
    b.instrumentGlobal = { G::gen (delay, -1200), G::gen (attack, 0), G::gen (hold, 1200), G::gen (decay, 2400), G::gen (sustain, 300), G::gen (release, -2400), G::gen (sampleModes, 3), G::gen (scaleTuning, 50), G::gen (exclusiveClass, 7), G::gen (coarseTune, 5), G::gen (fineTune, -20), G::gen (attenuation, 100), G::gen (pan, 300), G::gen (rootKey, 20), G::gen (startOffset, 10) };
    auto r = b.region();
    EXPECT_FLOAT_EQ (r.delay, 0.5f);
    EXPECT_FLOAT_EQ (r.attack, 1.0f);
    EXPECT_FLOAT_EQ (r.hold, 2.0f);
    EXPECT_FLOAT_EQ (r.decay, 4.0f);
    EXPECT_FLOAT_EQ (r.sustainAttenuation, 300.0f);
    EXPECT_FLOAT_EQ (r.release, 0.25f);
    EXPECT_EQ (r.loopMode, 3);
    EXPECT_EQ (r.keytrack, 50.0f);
    EXPECT_EQ (r.exclusiveClass, 7);
    EXPECT_EQ (r.coarseTune, 5);
    EXPECT_EQ (r.fineTune, -20);
    EXPECT_EQ (r.attenuation, 100.0f);
    EXPECT_EQ (r.pan, 30.0f);
    EXPECT_EQ (r.rootKey, 20);
    EXPECT_EQ (r.length, 990);

    // The zone's own values win over the global zone's; the preset level
    // still adds to whichever the instrument level holds.
    b.instrumentZone = { G::gen (attack, 1200), G::gen (sampleModes, 1), G::gen (exclusiveClass, 2), G::gen (scaleTuning, 0), G::gen (sustain, 1440), G::gen (release, 0), G::gen (coarseTune, -12), G::gen (attenuation, 40), G::gen (pan, -100), G::gen (rootKey, 70), G::gen (startOffset, 0) };
    // Worked for the second read: coarse -12 + 2 = -10 and attenuation 40 + 10 = 50; fine tune -20
    // and delay 0.5 s still come from the global zone, and startOffset 0 replaces the global 10,
    // bringing back all 1000 frames.
    b.presetZone = { G::gen (coarseTune, 2), G::gen (attenuation, 10) };
    r = b.region();
    EXPECT_FLOAT_EQ (r.attack, 2.0f);
    EXPECT_EQ (r.loopMode, 1);
    EXPECT_EQ (r.exclusiveClass, 2);
    EXPECT_EQ (r.keytrack, 0.0f);
    EXPECT_FLOAT_EQ (r.sustainAttenuation, 1440.0f);
    EXPECT_FLOAT_EQ (r.release, 1.0f);
    EXPECT_FLOAT_EQ (r.delay, 0.5f);
    EXPECT_EQ (r.coarseTune, -10);
    EXPECT_EQ (r.fineTune, -20);
    EXPECT_EQ (r.attenuation, 50.0f);
    EXPECT_EQ (r.pan, -10.0f);
    EXPECT_EQ (r.rootKey, 70);
    EXPECT_EQ (r.length, 1000);
}

TEST (SoundFontRegions, TimecentsConversion)
{
    struct Case
    {
        int timecents;
        float attack, release;
    };
    // -6773 timecents is 2^(-6773/1200) ≈ 0.0200 s, so attack and release agree there while any
    // shorter release reads as the 0.015 s floor; -32768 gives an attack of 0, a stage that is not
    // there.
    const Case cases[] = {
        { -32768, 0.0f, 0.015f },
        { -12000, 0.0009766f, 0.015f },
        { -6773, 0.02f, 0.02f }, // just above the release floor
        { 0, 1.0f, 1.0f },
        { 1200, 2.0f, 2.0f },
        { 8000, 101.59f, 101.59f },
    };

    for (const auto& c : cases)
    {
        OneRegionBank b;
        b.instrumentZone = { G::gen (attack, c.timecents), G::gen (release, c.timecents) };
        const auto r = b.region();
        // The added 1e-7 keeps the tolerance above zero for the attack of 0.
        EXPECT_NEAR (r.attack, c.attack, c.attack * 1e-3 + 1e-7) << c.timecents;
        EXPECT_NEAR (r.release, c.release, c.release * 1e-3) << c.timecents;
    }
}

TEST (SoundFontRegions, LoopModeTakesTheLowByte)
{
    OneRegionBank b;
    // 0x0105 has 5 in its low byte and 1 in its high byte; only the 5 shows in loopMode.
    b.instrumentZone = { G::gen (sampleModes, 0x0105) };
    EXPECT_EQ (b.region().loopMode, 5);
}

TEST (SoundFontRegions, ZoneOrderAndSkippingRules)
{
    Sf2Writer sf2;
    // Two 10-frame samples starting at 100 and 200, so samples[0] tells which one a region plays.
    const int left = sf2.addSample (framesFrom (100, 10), 44100, 60);
    const int right = sf2.addSample (framesFrom (200, 10), 44100, 60);

    // A stereo pair: two independent regions, in bag order; a zone without a
    // sample after the first bag is not a global zone; a bad sample index
    // (-1, the terminator, past it) makes no region.
    const int pair = sf2.addInstrument ("Pair", { { G::keyRange (0, 10), G::sample (left) }, { G::gen (attack, 1200) }, { G::sample (-1) }, { G::sample (2) }, { G::sample (40) }, { G::keyRange (20, 30), G::sample (right) } });
    const int other = sf2.addInstrument ("Other", { { G::keyRange (40, 50), G::sample (right) } });

    // Instruments 99 and -1 do not exist and make no region; "Other" comes first and "Pair" last,
    // and the regions below follow that order.
    sf2.addPreset ("Both", 0, 0, { { G::instrument (other) }, { G::instrument (99) }, { G::instrument (-1) }, { G::gen (coarseTune, 1) }, // the preset global zone, wherever it is
                                   { G::gen (coarseTune, 7) }, // a second one is ignored
                                   { G::instrument (pair) } });

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    const auto& regions = outcome.bank->regionsForPreset (0);
    // Three regions: one from Other, then Pair's two sample zones; the bad sample indices and the
    // sampleless zone add none.
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[0].loKey, 40);
    EXPECT_EQ (regions[0].samples[0], 200);
    EXPECT_EQ (regions[1].loKey, 0);
    EXPECT_EQ (regions[1].samples[0], 100);
    EXPECT_EQ (regions[2].loKey, 20);
    EXPECT_EQ (regions[2].samples[0], 200);
    // Every region has the preset global's coarse tune 1 and not the second one's 7, and the
    // attack stays at its default because Pair's sampleless second zone is no global zone.
    for (const auto& r : regions)
    {
        EXPECT_EQ (r.coarseTune, 1);
        EXPECT_NEAR (r.attack, 0.0009766f, 1e-7);
        expectRegionInvariants (r, *outcome.bank);
    }
}

TEST (SoundFontRegions, LeftAndRightSamplesThatLinkToEachOtherMakeAStereoPair)
{
    Sf2Writer sf2;
    const int mono = sf2.addSample (framesFrom (1, 10), 44100, 60);
    const int left = sf2.addStereoSample (framesFrom (100, 10), framesFrom (200, 10), 44100, 60);
    // The test takes the right half of the stereo pair as the sample index right after the left
    // one.
    const int right = left + 1;

    // A left sample whose link is left at 0, as many banks do, and a right
    // sample that links to a left sample linking elsewhere.
    Sf2Writer::Sample unlinked;
    unlinked.frames = framesFrom (300, 10);
    unlinked.sampleType = Sf2Writer::leftSample;
    const int unlinkedLeft = sf2.addSample (unlinked);
    Sf2Writer::Sample oneWay = unlinked;
    oneWay.sampleType = Sf2Writer::rightSample;
    // oneWay links to the paired left sample, which links to its own right half instead, so the
    // link only runs one way.
    oneWay.sampleLink = (uint16_t) left;
    const int oneWayRight = sf2.addSample (oneWay);

    std::vector<Zone> zones;
    for (const int sample : { mono, left, right, unlinkedLeft, oneWayRight })
        zones.push_back ({ G::sample (sample) });
    sf2.addPreset ("P", 0, 0, { { G::instrument (sf2.addInstrument ("I", zones)) } });

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    const auto& regions = outcome.bank->regionsForPreset (0);
    // Regions follow zone order: mono, the pair's two halves, then the two samples whose links do
    // not match, both read as mono.
    ASSERT_EQ (regions.size(), 5u);

    struct Expected
    {
        StereoChannel channel;
        bool paired;
    };
    const Expected expected[] = {
        { StereoChannel::mono, false },
        { StereoChannel::left, true },
        { StereoChannel::right, true },
        { StereoChannel::mono, false },
        { StereoChannel::mono, false },
    };
    for (size_t i = 0; i < regions.size(); ++i)
    {
        EXPECT_EQ (regions[i].stereoChannel, expected[i].channel) << "region " << i;
        EXPECT_EQ (regions[i].stereoPair != 0, expected[i].paired) << "region " << i;
        EXPECT_EQ (regions[i].channelPan, 0.0f) << "a SoundFont zone places each channel with its own pan";
    }
    // The two halves carry the same nonzero pair value, which ties them together.
    EXPECT_EQ (regions[1].stereoPair, regions[2].stereoPair);
}

TEST (SoundFontRegions, DamagedZoneTablesAreSkipped)
{
    Sf2Writer sf2;
    const int s = sf2.addSample (framesFrom (1, 10), 44100, 60);
    const int good = sf2.addInstrument ("Good", { { G::keyRange (1, 1), G::sample (s) }, { G::keyRange (2, 2), G::sample (s) } });
    const int bad = sf2.addInstrument ("Bad", { { G::sample (s) } });
    sf2.addPreset ("P", 0, 0, { { G::instrument (good) }, { G::instrument (bad) } });

    {
        // The second instrument bag's generator range is reversed ([2, 1)):
        // that zone is skipped; the zones around it stay.
        auto ibag = sf2.buildChunk ("ibag");
        ibag[8] = 1;
        // Each block patches its own copy of the writer, so the later blocks start from undamaged
        // tables.
        auto copy = sf2;
        copy.replacedChunks["ibag"] = ibag;
        const auto outcome = readWritten (copy);
        // The read still succeeds; the damage costs zones, not the bank.
        ASSERT_TRUE (outcome.ok);
        const auto& regions = outcome.bank->regionsForPreset (0);
        ASSERT_EQ (regions.size(), 2u);
        EXPECT_EQ (regions[0].loKey, 1);
        EXPECT_EQ (regions[1].loKey, 2); // "Bad" now reads generators 1..4
    }
    {
        // An instrument whose bag range is reversed has no zones.
        auto inst = sf2.buildChunk ("inst");
        inst[20] = 3; // "Good": [3, 2)
        auto copy = sf2;
        copy.replacedChunks["inst"] = inst;
        const auto outcome = readWritten (copy);
        ASSERT_TRUE (outcome.ok);
        const auto& regions = outcome.bank->regionsForPreset (0);
        ASSERT_EQ (regions.size(), 1u);
        // Only Bad's zone is left, and it has no key range, so it starts at 0.
        EXPECT_EQ (regions[0].loKey, 0);
    }
    {
        // A preset bag with a reversed generator range is skipped.
        auto pbag = sf2.buildChunk ("pbag");
        pbag[4] = 3; // bag 1 starts at 3, after bag 2's start (2)
        auto copy = sf2;
        copy.replacedChunks["pbag"] = pbag;
        const auto outcome = readWritten (copy);
        ASSERT_TRUE (outcome.ok);
        // Bag 0 covers [0, 3): its own instrument generator and then the next
        // zone's, so it names "Bad" (the later generator wins); bag 1 is skipped.
        const auto& regions = outcome.bank->regionsForPreset (0);
        ASSERT_EQ (regions.size(), 1u);
        EXPECT_EQ (regions[0].loKey, 0);
    }
}
