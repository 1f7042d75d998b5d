/*
 * Checks how region opcodes become fields of SfzRegionDef and its region: keys, velocities,
 * tuning, level in centibels, pan, envelope times, sample window and loop settings. Each Field
 * lambda reads one value as a double, so one table compared with EXPECT_NEAR covers integer,
 * float, enum-like and 64-bit fields alike. Separate tests cover control-header key offsets, which
 * regions are dropped, and how sample paths are resolved against the SFZ file's folder and
 * default_path.
 */
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quenvar;
using quenvar::test::SfzFixture;

namespace
{
using Field = std::function<double (const SfzRegionDef&)>;

// Region fields come from the region member, while offset, end and the loop fields belong to the
// definition itself.
const Field loKey = [] (const SfzRegionDef& d)
{ return d.region.loKey; };
const Field hiKey = [] (const SfzRegionDef& d)
{ return d.region.hiKey; };
const Field rootKey = [] (const SfzRegionDef& d)
{ return d.region.rootKey; };
const Field loVel = [] (const SfzRegionDef& d)
{ return d.region.loVel; };
const Field hiVel = [] (const SfzRegionDef& d)
{ return d.region.hiVel; };
const Field coarseTune = [] (const SfzRegionDef& d)
{ return d.region.coarseTune; };
const Field fineTune = [] (const SfzRegionDef& d)
{ return d.region.fineTune; };
const Field keytrack = [] (const SfzRegionDef& d)
{ return d.region.keytrack; };
const Field attenuation = [] (const SfzRegionDef& d)
{ return d.region.attenuation; };
const Field pan = [] (const SfzRegionDef& d)
{ return d.region.pan; };
const Field delay = [] (const SfzRegionDef& d)
{ return d.region.delay; };
const Field attack = [] (const SfzRegionDef& d)
{ return d.region.attack; };
const Field hold = [] (const SfzRegionDef& d)
{ return d.region.hold; };
const Field decay = [] (const SfzRegionDef& d)
{ return d.region.decay; };
const Field release = [] (const SfzRegionDef& d)
{ return d.region.release; };
const Field sustain = [] (const SfzRegionDef& d)
{ return d.region.sustainAttenuation; };
// The cast keeps offsets beyond 32 bits exact: 5000000000 survives as a double.
const Field offset = [] (const SfzRegionDef& d)
{ return (double) d.offset; };
const Field end = [] (const SfzRegionDef& d)
{ return (double) d.end; };
const Field loopMode = [] (const SfzRegionDef& d)
{ return d.loopMode; };
const Field loopStart = [] (const SfzRegionDef& d)
{ return (double) d.loopStart; };
const Field loopEnd = [] (const SfzRegionDef& d)
{ return (double) d.loopEnd; };
const Field exclusiveClass = [] (const SfzRegionDef& d)
{ return d.region.exclusiveClass; };

// One row of the table: the opcode text, a label for the trace, the accessor and the expected
// value.
struct Case
{
    const char* text; // written after "<region> sample=a.wav "
    const char* fieldName;
    Field field;
    // Derived values are given already rounded; for example, amplitude=50 is 20·log10(2) dB, which
    // is 6.0206 dB or 60.206 centibels.
    double expected;
};

// Stringizes the accessor's name and passes the accessor itself, so every row carries a matching
// label; it is undefined right after the table.
#define FIELD(name) #name, name

// Each case is one region; the tolerance covers the float fields only.
const Case cases[] = {
    // Keys: numbers, note names, sharps and flats, "key" setting all three.
    { "", FIELD (loKey), 0 },
    { "", FIELD (hiKey), 127 },
    { "", FIELD (rootKey), 60 },
    { "lokey=36 hikey=48", FIELD (loKey), 36 },
    { "lokey=36 hikey=48", FIELD (hiKey), 48 },
    { "lokey=c4", FIELD (loKey), 60 },
    { "lokey=C4", FIELD (loKey), 60 },
    { "lokey=c-1", FIELD (loKey), 0 },
    { "lokey=a0", FIELD (loKey), 21 },
    { "lokey=g9", FIELD (loKey), 127 },
    { "lokey=f#3", FIELD (loKey), 54 },
    { "lokey=eb3", FIELD (loKey), 51 },
    { "lokey=bb2", FIELD (loKey), 46 },
    { "lokey=b2", FIELD (loKey), 47 },
    { "lokey=cb4", FIELD (loKey), 59 },
    { "lokey=60.7", FIELD (loKey), 60 },
    { "lokey=200", FIELD (loKey), 127 },
    { "key=c#4", FIELD (loKey), 61 },
    { "key=c#4", FIELD (hiKey), 61 },
    { "key=c#4", FIELD (rootKey), 61 },
    { "key=", FIELD (rootKey), 60 },
    { "lokey=10 key=70", FIELD (loKey), 70 },
    { "pitch_keycenter=d4", FIELD (rootKey), 62 },
    // Unreadable or negative keys take the default.
    { "hikey=-1", FIELD (hiKey), 127 },
    { "lokey=-5", FIELD (loKey), 0 },
    { "lokey=h4", FIELD (loKey), 0 },
    { "lokey=c", FIELD (loKey), 0 },
    { "pitch_keycenter=c#", FIELD (rootKey), 60 },
    { "pitch_keycenter=cb-1", FIELD (rootKey), 60 },
    { "pitch_keycenter=x", FIELD (rootKey), 60 },
    { "pitch_keycenter=", FIELD (rootKey), 60 },
    // Velocities: integer part, clamped.
    { "lovel=32.9 hivel=100", FIELD (loVel), 32 },
    { "lovel=32 hivel=100", FIELD (hiVel), 100 },
    { "hivel=300", FIELD (hiVel), 127 },
    { "lovel=-4", FIELD (loVel), 0 },
    // Tuning.
    { "transpose=-12", FIELD (coarseTune), -12 },
    { "tune=-35.6", FIELD (fineTune), -35 },
    { "tune=abc", FIELD (fineTune), 0 },
    { "", FIELD (keytrack), 100 },
    { "pitch_keytrack=50", FIELD (keytrack), 50 },
    { "pitch_keytrack=0", FIELD (keytrack), 0 },
    // Level: amplitude in percent and volume in dB, both to centibels.
    { "", FIELD (attenuation), 0 },
    { "amplitude=50", FIELD (attenuation), 60.206 },
    { "volume=-6", FIELD (attenuation), 60 },
    { "volume=6", FIELD (attenuation), -60 },
    { "amplitude=50 volume=-6", FIELD (attenuation), 120.206 },
    { "amplitude=0", FIELD (attenuation), 1440 },
    { "amplitude=0 volume=6", FIELD (attenuation), 1380 },
    // Pan: -100..100 to -50..50.
    { "pan=100", FIELD (pan), 50 },
    { "pan=-40", FIELD (pan), -20 },
    { "pan=250", FIELD (pan), 50 },
    { "pan=-250", FIELD (pan), -50 },
    // Amplitude envelope.
    { "ampeg_delay=0.1", FIELD (delay), 0.1 },
    { "ampeg_attack=0.25", FIELD (attack), 0.25 },
    { "ampeg_attack=-1", FIELD (attack), 0 },
    { "ampeg_hold=0.5", FIELD (hold), 0.5 },
    { "ampeg_decay=2", FIELD (decay), 2 },
    { "", FIELD (release), 0.015 },
    { "ampeg_release=0", FIELD (release), 0.015 },
    { "ampeg_release=0.01", FIELD (release), 0.015 },
    { "ampeg_release=1.5", FIELD (release), 1.5 },
    { "", FIELD (sustain), 0 },
    { "ampeg_sustain=50", FIELD (sustain), 60.206 },
    { "ampeg_sustain=150", FIELD (sustain), 0 },
    { "ampeg_sustain=0", FIELD (sustain), 1440 },
    { "ampeg_sustain=-3", FIELD (sustain), 1440 },
    // Sample window.
    { "", FIELD (offset), 0 },
    { "", FIELD (end), -1 },
    { "offset=1000.9", FIELD (offset), 1000 },
    { "offset=-50", FIELD (offset), 0 },
    { "end=44099", FIELD (end), 44099 },
    { "offset=5000000000", FIELD (offset), 5000000000.0 },
    // Loop modes: loop_mode wins over the old loopmode unless it is empty.
    { "", FIELD (loopMode), -1 },
    { "loop_mode=no_loop", FIELD (loopMode), 0 },
    { "loop_mode=one_shot", FIELD (loopMode), 0 },
    { "loop_mode=loop_continuous", FIELD (loopMode), 1 },
    { "loop_mode=loop_sustain", FIELD (loopMode), 3 },
    { "loop_mode=Loop_Sustain", FIELD (loopMode), -1 },
    { "loop_mode=sometimes", FIELD (loopMode), -1 },
    { "loopmode=loop_sustain", FIELD (loopMode), 3 },
    { "loop_mode=no_loop loopmode=loop_sustain", FIELD (loopMode), 0 },
    { "loop_mode= loopmode=loop_sustain", FIELD (loopMode), 3 },
    // Loop points, with the old names as fallback.
    { "", FIELD (loopStart), -1 },
    { "", FIELD (loopEnd), -1 },
    { "loop_start=100 loop_end=4000", FIELD (loopStart), 100 },
    { "loop_start=100 loop_end=4000", FIELD (loopEnd), 4000 },
    { "loopstart=7 loopend=9", FIELD (loopStart), 7 },
    { "loopstart=7 loopend=9", FIELD (loopEnd), 9 },
    { "loop_start=1 loopstart=7", FIELD (loopStart), 1 },
    // SFZ choke groups stay in the extras (group, off_by), where the voice
    // pool acts on them; they never become a SoundFont exclusive class.
    { "group=1 off_by=1", FIELD (exclusiveClass), 0 },
};
#undef FIELD
} // namespace

// Keys follow c4 = 60, so c-1 is 0 and g9 is 127; a sharp adds one and a flat removes one, even
// across an octave (cb4 is 59). Decimals are truncated (60.7 gives 60) and large values clamp (200
// gives 127), while negative or unreadable keys, and names that would fall below 0 such as cb-1,
// take the default. key given after lokey sets all three keys, overriding lokey.
TEST (SfzConversion, OpcodesBecomeModelUnits)
{
    SfzFixture sfz;
    // Level cases: amplitude=0 is capped at 1440 cB before volume is added, so volume=6 brings it
    // to 1380. Pan is halved and then clamped (-40 gives -20, 250 gives 50). Release is raised to
    // at least 0.015 s. Sustain at 150 % gives 0 cB, and at 0 or below gives 1440. Tune and
    // velocity drop their fractions toward zero.
    for (const auto& c : cases)
    {
        // Labels every failure with the opcode text and the field checked, since all rows run in
        // one test.
        SCOPED_TRACE (juce::String (c.text) + " -> " + c.fieldName);
        const auto regions = sfz.parse (juce::String ("<region> sample=a.wav ") + c.text);
        ASSERT_EQ (regions.size(), 1u);
        // 1e-3 is far below one unit of any integer field, so it only forgives float rounding in
        // derived values such as 60.206.
        EXPECT_NEAR (c.field (regions[0]), c.expected, 1.0e-3);
    }
}

// "-0" compares equal to 0, so the table above cannot tell them apart; a
// stage time must still never be a negative zero.
TEST (SfzConversion, StageTimesWrittenMinusZeroArePositiveZero)
{
    SfzFixture sfz;
    // Each spelling parses to a negative zero, including the exponent form -0e5.
    const auto regions = sfz.parse ("<region> sample=a.wav ampeg_delay=-0 ampeg_attack=-0.0 ampeg_hold=-0 ampeg_decay=-0e5");
    ASSERT_EQ (regions.size(), 1u);
    const auto& region = regions[0].region;
    for (const float time : { region.delay, region.attack, region.hold, region.decay })
    {
        EXPECT_EQ (time, 0.0f);
        // EXPECT_EQ passes for -0.0 too, so only the sign bit tells a negative zero apart.
        EXPECT_FALSE (std::signbit (time));
    }
}

TEST (SfzConversion, ControlOffsetsMoveGivenKeysOnly)
{
    struct OffsetCase
    {
        const char* control;
        const char* region;
        int loKey, hiKey, rootKey;
    };
    // octave_offset counts twelve keys: -1 moves c4, 72 and 62 to 48, 60 and 50. With +1 and -3,
    // lokey=48 becomes 57 while the untouched hikey and root stay 127 and 60. A fractional octave
    // is truncated, so 1.9 acts as 1, and +20 octaves on key 10 clamps to 127.
    const OffsetCase offsetCases[] = {
        { "note_offset=2", "key=c#4", 63, 63, 63 },
        { "octave_offset=-1", "lokey=c4 hikey=72 pitch_keycenter=62", 48, 60, 50 },
        { "octave_offset=1 note_offset=-3", "lokey=48", 57, 127, 60 },
        { "octave_offset=1.9", "lokey=48", 60, 127, 60 },
        // Defaults are not moved, and a negative given key takes the default.
        { "note_offset=5", "", 0, 127, 60 },
        { "note_offset=5", "hikey=-1", 0, 127, 60 },
        // Results are clamped to the key range.
        { "octave_offset=20", "lokey=10", 127, 127, 60 },
    };

    SfzFixture sfz;
    for (const auto& c : offsetCases)
    {
        SCOPED_TRACE (juce::String (c.control) + " / " + c.region);
        // The offsets are read from a <control> header placed before the region.
        const auto regions = sfz.parse (juce::String ("<control> ") + c.control + "\n<region> sample=a.wav " + c.region);
        ASSERT_EQ (regions.size(), 1u);
        EXPECT_EQ (regions[0].region.loKey, c.loKey);
        EXPECT_EQ (regions[0].region.hiKey, c.hiKey);
        EXPECT_EQ (regions[0].region.rootKey, c.rootKey);
    }
}

TEST (SfzConversion, OffsetsUnderOtherHeadersAreIgnored)
{
    SfzFixture sfz;
    // note_offset counts only under <control>: here it is given in <global> and in the region, and
    // key 60 stays 60.
    const auto regions = sfz.parse ("<global> note_offset=12\n<region> sample=a.wav note_offset=12 key=60");
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].region.loKey, 60);
}

TEST (SfzConversion, RejectedRegionsAreLeftOut)
{
    struct RejectCase
    {
        const char* region;
        bool kept;
    };
    // Trigger types, seq_position and lorand never cause a region to be dropped. A missing or
    // empty sample, a sample starting with '*', and key or velocity bounds given in reverse all
    // drop it; equal bounds are kept.
    const RejectCase rejectCases[] = {
        { "sample=a.wav", true },
        { "sample=a.wav trigger=release", true },
        { "sample=a.wav trigger=Release_Key", true },
        { "sample=a.wav trigger=attack", true },
        { "sample=a.wav seq_position=1", true },
        { "sample=a.wav seq_position=2", true },
        { "sample=a.wav lorand=0", true },
        { "sample=a.wav lorand=0.5", true },
        { "", false },
        { "sample=", false },
        { "sample=*sine", false },
        { "sample=a.wav lokey=70 hikey=60", false },
        { "sample=a.wav lovel=100 hivel=20", false },
        { "sample=a.wav lokey=60 hikey=60 lovel=5 hivel=5", true },
    };

    SfzFixture sfz;
    for (const auto& c : rejectCases)
    {
        SCOPED_TRACE (c.region);
        // Each row parses alone and must produce one region if kept and none if dropped.
        EXPECT_EQ (sfz.parse (juce::String ("<region> ") + c.region).size(), c.kept ? 1u : 0u);
    }
}

TEST (SfzConversion, SamplePathsAreAbsoluteAndUseForwardSlashes)
{
    struct PathCase
    {
        const char* text;
        const char* expected; // relative to the fixture folder
    };
    // Backslashes turn into forward slashes and default_path is prepended as text, so a missing
    // trailing slash fuses the names into "Samplesvln.wav". A "../" climbs out of the bank folder,
    // a group may set default_path too, and "~" is never expanded.
    const PathCase pathCases[] = {
        { "<region> sample=vln.wav", "vln.wav" },
        { "<control> default_path=Samples\\\n<region> sample=vln.wav", "Samples/vln.wav" },
        { "<region> sample=Strings\\Violin C4.wav", "Strings/Violin C4.wav" },
        { "<control> default_path=../Shared/\n<region> sample=x.wav", "Shared/x.wav" },
        // Plain concatenation: no separator is added.
        { "<control> default_path=Samples\n<region> sample=vln.wav", "Samplesvln.wav" },
        { "<group> default_path=G/\n<region> sample=vln.wav", "G/vln.wav" },
        // A leading "~" is part of the file name, not the user's home.
        { "<region> sample=~vln.wav", "~vln.wav" },
        { "<region> sample=~/vln.wav", "~/vln.wav" },
    };

    SfzFixture sfz;
    for (const auto& c : pathCases)
    {
        SCOPED_TRACE (c.text);
        // The SFZ file sits in a "bank" subfolder, so relative samples resolve against that folder
        // rather than the fixture's own.
        const auto regions = sfz.parse (c.text, "bank/main.sfz");
        ASSERT_EQ (regions.size(), 1u);
        // Only the "../Shared/" case leaves the bank folder, landing directly in the fixture
        // folder.
        const auto expectedFolder = juce::String (c.expected).startsWith ("Shared") ? sfz.folder() : sfz.folder().getChildFile ("bank");
        // Windows joins with its own separator.
        const auto expected = expectedFolder.getFullPathName() + "/" + c.expected;
        // Swapping '/' for the platform separator leaves the text unchanged where that separator
        // is already '/'.
        EXPECT_EQ (regions[0].samplePath, expected.replaceCharacter ('/', juce::File::getSeparatorChar()));
    }
}

// Paths are resolved once per text naming them in a parse; a region whose
// default_path or sample differs still gets its own path.
TEST (SfzConversion, SamplePathsRepeatedInOneFileResolveAsEachAlone)
{
    // Rows 1 and 3, and rows 2 and 6, repeat the same text; the other rows share sample=vln.wav
    // but differ in default_path or give a folder or absolute path. Each must resolve exactly as
    // it does in a file of its own.
    const char* const regionTexts[] = {
        "<region> sample=vln.wav",
        "<region> default_path=Samples/ sample=vln.wav",
        "<region> sample=vln.wav",
        "<region> sample=Samples/vln.wav",
        "<region> default_path=../ sample=vln.wav",
        "<region> default_path=Samples/ sample=vln.wav",
        "<region> sample=/opt/vln.wav",
        "<region> default_path=Samples sample=vln.wav",
    };

    SfzFixture sfz;
    std::string whole;
    std::vector<juce::String> alone;
    for (const auto* text : regionTexts)
    {
        whole += std::string (text) + "\n";
        // Both files sit in the same "bank" folder, so relative paths have the same base whether a
        // region is parsed alone or within the whole file.
        const auto regions = sfz.parse (text, "bank/alone.sfz");
        ASSERT_EQ (regions.size(), 1u);
        alone.push_back (regions[0].samplePath);
    }

    const auto regions = sfz.parse (whole, "bank/whole.sfz");
    ASSERT_EQ (regions.size(), alone.size());
    // Compares region by region, in file order, with the path each text resolved to on its own.
    for (size_t i = 0; i < regions.size(); ++i)
        EXPECT_EQ (regions[i].samplePath, alone[i]) << regionTexts[i];
}

TEST (SfzConversion, AbsoluteSamplePathIsKept)
{
#if JUCE_WINDOWS
    const juce::String absolute ("C:\\samples\\a.wav");
#else
    const juce::String absolute ("/opt/samples/a.wav");
#endif
    SfzFixture sfz;
    const auto regions = sfz.parse ("<region> sample=" + absolute);
    ASSERT_EQ (regions.size(), 1u);
    // The absolute path is expected back exactly as written, separators included, on either
    // platform.
    EXPECT_EQ (regions[0].samplePath, absolute);
}
