/*
 * Checks parseSfzFile end to end: regions keep the text's order and each starts from defaults
 * rather than from the region before it, one call's macros and control settings never reach the
 * next call, and a generated bank of several files yields every region that was written into it.
 */
#include "banks/sfz/SfzReader.h"
#include "support/SfzBankWriter.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

using namespace quenvar;
using quenvar::test::SfzFixture;

TEST (SfzReader, RegionsComeInTextOrderWithFreshDefaults)
{
    SfzFixture sfz;
    const auto regions = sfz.parse ("<region> sample=1.wav lokey=1 tune=5 loop_mode=loop_sustain\n"
                                    "<region> sample=2.wav trigger=release\n"
                                    "<region> sample=3.wav lokey=3\n");
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_TRUE (regions[0].samplePath.endsWith ("1.wav"));
    EXPECT_TRUE (regions[1].samplePath.endsWith ("2.wav"));
    EXPECT_TRUE (regions[2].samplePath.endsWith ("3.wav"));
    EXPECT_EQ (regions[1].region.sfz().trigger, SfzTrigger::release);
    EXPECT_EQ (regions[2].region.sfz().trigger, SfzTrigger::attack);

    // The third region follows one that set tune and loop_mode, so zero fine tune, a definition
    // loopMode of -1, and no samples or length show that nothing carried over from an earlier
    // region.
    const auto& second = regions[2];
    EXPECT_EQ (second.region.fineTune, 0);
    EXPECT_EQ (second.loopMode, -1);
    EXPECT_EQ (second.region.samples, nullptr);
    EXPECT_EQ (second.region.length, 0);
    EXPECT_EQ (second.region.loopMode, 0);
    EXPECT_EQ (second.region.pitchCorrection, 0);
}

TEST (SfzReader, EveryCallStartsAfresh)
{
    SfzFixture sfz;
    sfz.write ("defines.sfzh", "#define $K 50");
    const auto first = sfz.parse ("#include \"defines.sfzh\"\n<control> note_offset=1\n<region> sample=a.wav lokey=$K", "first.sfz");
    const auto second = sfz.parse ("<region> sample=a.wav lokey=$K", "second.sfz");
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    // 50 comes from the included define, plus the control header's note_offset of 1. The second
    // file has neither, so its lokey stays at the default 0.
    EXPECT_EQ (first[0].region.loKey, 51);
    EXPECT_EQ (second[0].region.loKey, 0);
}

TEST (SfzReader, GeneratedBankParsesCompletely)
{
    SfzFixture sfz;
    const int written = test::writeSfzBank (sfz.folder(), 3, 40);

    int parsed = 0;
    for (const auto& file : sfz.folder().findChildFiles (juce::File::findFiles, true, "*.sfz"))
    {
        const auto regions = parseSfzFile (file);
        parsed += (int) regions.size();
        ASSERT_FALSE (regions.empty());

        // Macros from the shared header: $VOLUME_SOFT (not $VOL) and the
        // group's $REL (not $RELEASE_LONG from the envelope file).
        const auto& r = regions.front();
        EXPECT_NEAR (r.region.attenuation, 90.0f, 1.0e-3f);
        EXPECT_NEAR (r.region.release, 0.4f, 1.0e-6f);
        EXPECT_NEAR (r.region.sustainAttenuation, 30.98f, 1.0e-2f);
        EXPECT_EQ (r.region.loKey, 24);
        EXPECT_EQ (r.loopMode, 1);
        EXPECT_TRUE (r.samplePath.startsWith (file.getParentDirectory().getChildFile ("Samples/Violin ").getFullPathName()));
    }
    // writeSfzBank returns how many regions it wrote. Every .sfz file found below the folder must
    // together give exactly that many.
    EXPECT_EQ (parsed, written);
}
