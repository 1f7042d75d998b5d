/*
 * Checks how SFZ text parsed through SfzFixture fills a region's RegionControllers: controller
 * amounts on their targets, controller ranges, starting controller values, bend range and curve
 * indices. onlyRegion and amountsOf turn the parser's output into one Region and a plain vector of
 * its used amounts, so each test reads the fixed-capacity lists only up to their counts. Each test
 * builds its own SfzFixture. The curve test also reads values through sfzCurveAt, using the curve
 * table the region's SFZ extras point to.
 */
#include "banks/model/SfzCurves.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quenvar;
using quenvar::test::SfzFixture;
using Target = RegionControllers::ControllerTarget;

namespace
{
// Returns the first parsed region and records a failure unless there is exactly one; with none it
// hands back a default Region so the caller never indexes an empty vector.
Region onlyRegion (const SfzFixture& sfz, const juce::String& text)
{
    const auto regions = sfz.parse (text);
    EXPECT_EQ (regions.size(), 1u) << text;
    return regions.empty() ? Region() : regions[0].region;
}

// Copies only the first numControllerAmounts entries of the fixed array, so slots past the count
// never reach a comparison.
std::vector<RegionControllers::ControllerAmount> amountsOf (const Region& region)
{
    const auto& controllers = region.controllers();
    return { controllers.controllerAmounts.begin(), controllers.controllerAmounts.begin() + controllers.numControllerAmounts };
}
} // namespace

// Each opcode that a controller moves, in both of its spellings, becomes the
// target, controller and amount the voice will apply.
TEST (SfzControllerOpcodes, EachControllerOpcodeBecomesAnAmountOnItsTarget)
{
    struct Case
    {
        const char* opcode;
        Target target;
        int controller;
        float amount;
    };
    // Covers both the _oncc and the plain cc spelling, the gain and pitch aliases landing on the
    // volume and tune targets, and controller numbers 0 and 127 at the ends of the accepted range.
    const Case cases[] = {
        { "amplitude_oncc11=100", Target::amplitudePercent, 11, 100.0f },
        { "amplitude_cc1=50", Target::amplitudePercent, 1, 50.0f },
        { "volume_oncc7=-12", Target::volumeDecibels, 7, -12.0f },
        { "gain_cc11=6.5", Target::volumeDecibels, 11, 6.5f },
        { "pan_oncc10=200", Target::panPercent, 10, 200.0f },
        { "pan_cc10=-100", Target::panPercent, 10, -100.0f },
        { "tune_oncc1=50", Target::tuneCents, 1, 50.0f },
        { "pitch_oncc2=-1200", Target::tuneCents, 2, -1200.0f },
        { "ampeg_attackcc73=2.5", Target::attackSeconds, 73, 2.5f },
        { "ampeg_attack_oncc73=0.3", Target::attackSeconds, 73, 0.3f },
        { "ampeg_holdcc20=1", Target::holdSeconds, 20, 1.0f },
        { "ampeg_decay_oncc21=0.5", Target::decaySeconds, 21, 0.5f },
        { "ampeg_releasecc72=3", Target::releaseSeconds, 72, 3.0f },
        { "ampeg_sustain_oncc22=-40", Target::sustainPercent, 22, -40.0f },
        { "ampeg_delaycc23=0.1", Target::delaySeconds, 23, 0.1f },
        { "volume_oncc0=3", Target::volumeDecibels, 0, 3.0f },
        { "volume_oncc127=3", Target::volumeDecibels, 127, 3.0f },
    };

    SfzFixture sfz;
    for (const auto& c : cases)
    {
        // The opcode follows a sample so the region is kept; a region without a sample is dropped,
        // as the conversion tests show.
        const auto amounts = amountsOf (onlyRegion (sfz, juce::String ("<region> sample=a.wav ") + c.opcode));
        // Stops the test at the first case that does not yield exactly one amount, so amounts[0]
        // is never read past the end.
        ASSERT_EQ (amounts.size(), 1u) << c.opcode;
        EXPECT_EQ (amounts[0].target, c.target) << c.opcode;
        EXPECT_EQ (amounts[0].controller, c.controller) << c.opcode;
        EXPECT_FLOAT_EQ (amounts[0].amount, c.amount) << c.opcode;
    }
}

TEST (SfzControllerOpcodes, NamesThatAreNoControllerOpcodeAreIgnored)
{
    SfzFixture sfz;
    // Numbers above 127, a missing number, trailing letters and leading zeros are refused, as are
    // volume_cc (only volume_oncc is read for volume) and names that only look alike; each must
    // leave all three lists empty.
    for (const char* opcode : { "volume_oncc128=3", "volume_oncc=3", "volume_oncc1x=3", "volume_oncc0007=3", "volume_cc7=3", "amp_velcurve_1=1", "lo_cc1=3" })
    {
        const auto region = onlyRegion (sfz, juce::String ("<region> sample=a.wav ") + opcode);
        EXPECT_EQ (region.controllers().numControllerAmounts, 0) << opcode;
        EXPECT_EQ (region.controllers().numControllerRanges, 0) << opcode;
        EXPECT_EQ (region.controllers().numControllerStarts, 0) << opcode;
    }
}

TEST (SfzControllerOpcodes, HeaderLevelsMergeAsForEveryOpcode)
{
    SfzFixture sfz;
    // The global sets cc7 and cc10, the group replaces the cc7 value, and the second region
    // replaces it again and adds a tune amount.
    const auto regions = sfz.parse ("<global> volume_oncc7=-20 pan_oncc10=100\n"
                                    "<group> volume_oncc7=-30\n"
                                    "<region> sample=a.wav\n"
                                    "<region> sample=b.wav volume_oncc7=-6 tune_oncc1=10\n");
    ASSERT_EQ (regions.size(), 2u);

    const auto first = amountsOf (regions[0].region);
    // Two amounts: volume at -30 from the group, with the global's pan amount still present.
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].target, Target::volumeDecibels);
    EXPECT_EQ (first[0].amount, -30.0f) << "the group replaces the global value";
    EXPECT_EQ (first[1].target, Target::panPercent);

    const auto second = amountsOf (regions[1].region);
    ASSERT_EQ (second.size(), 3u);
    EXPECT_EQ (second[0].amount, -6.0f) << "the region replaces the group value";
}

TEST (SfzControllerOpcodes, ControllerRangesConditionTheRegion)
{
    SfzFixture sfz;
    // Given in the order 64, 1, 2, the ranges are read back ordered by controller number;
    // locc2=200 and hicc2=-3 are clamped to 127 and 0 and kept with lo above hi rather than
    // swapped.
    const auto region = onlyRegion (sfz, "<region> sample=a.wav locc64=64 hicc64=127 hicc1=40 locc2=200 hicc2=-3");
    const auto& ranges = region.controllers().controllerRanges;
    ASSERT_EQ (region.controllers().numControllerRanges, 3);
    // std::tie makes a tuple of references, so the bindings name the stored ranges without copying
    // them.
    const auto& [c1, c2, c64] = std::tie (ranges[0], ranges[1], ranges[2]);
    EXPECT_EQ (c1.controller, 1);
    EXPECT_EQ (c1.lo, 0) << "an end not given stays open";
    EXPECT_EQ (c1.hi, 40);
    EXPECT_EQ (c2.controller, 2);
    EXPECT_EQ (c2.lo, 127) << "values are held to 0..127";
    EXPECT_EQ (c2.hi, 0);
    EXPECT_EQ (c64.controller, 64);
    EXPECT_EQ (c64.lo, 64);
    EXPECT_EQ (c64.hi, 127);
}

TEST (SfzControllerOpcodes, InitialControllerValuesComeFromTheControlHeader)
{
    SfzFixture sfz;
    // The set_cc values sit in <control>, yet each region receives them as its controller starts.
    const auto region = onlyRegion (sfz, "<control> set_cc1=64 set_cc7=100\n<region> sample=a.wav");
    ASSERT_EQ (region.controllers().numControllerStarts, 2);
    EXPECT_EQ (region.controllers().controllerStarts[0].controller, 1);
    EXPECT_EQ (region.controllers().controllerStarts[0].value, 64);
    EXPECT_EQ (region.controllers().controllerStarts[1].controller, 7);
    EXPECT_EQ (region.controllers().controllerStarts[1].value, 100);
}

TEST (SfzControllerOpcodes, ListsStopAtTheirCapacity)
{
    juce::String text = "<region> sample=a.wav";
    // Forty controllers each add one amount, one range and one start, so the test needs every
    // capacity below 40 to see the lists cut off.
    for (int controller = 0; controller < 40; ++controller)
        text << " volume_oncc" << controller << "=1 locc" << controller << "=1 set_cc" << controller << "=1";

    SfzFixture sfz;
    const auto region = onlyRegion (sfz, text);
    EXPECT_EQ (region.controllers().numControllerAmounts, RegionControllers::maxControllerAmounts);
    EXPECT_EQ (region.controllers().numControllerRanges, RegionControllers::maxControllerRanges);
    EXPECT_EQ (region.controllers().numControllerStarts, RegionControllers::maxControllerStarts);
}

TEST (SfzControllerOpcodes, BendRangeFollowsBendUpAndBendDown)
{
    struct Case
    {
        const char* opcodes;
        int up, down;
    };
    // Defaults are 200 and -200 cents; each opcode replaces only its own side, bend_down=100 stays
    // positive, and ±20000 is clamped to ±9600.
    const Case cases[] = {
        { "", 200, -200 },
        { "bend_up=1200 bend_down=-1200", 1200, -1200 },
        { "bend_up=0", 0, -200 },
        { "bend_down=100", 200, 100 },
        { "bend_up=20000 bend_down=-20000", 9600, -9600 },
    };
    SfzFixture sfz;
    for (const auto& c : cases)
    {
        const auto region = onlyRegion (sfz, juce::String ("<region> sample=a.wav ") + c.opcodes);
        EXPECT_EQ (region.controllers().bendUpCents, c.up) << c.opcodes;
        EXPECT_EQ (region.controllers().bendDownCents, c.down) << c.opcodes;
    }
}

// *_curveccN names the curve an amount of the same target and controller
// follows; <curve> headers (usually after the regions) define curves by
// index, and the regions that name one share them.
TEST (SfzControllerOpcodes, CurveHeadersShapeTheControllersThatNameThem)
{
    SfzFixture sfz;
    // The first region's volume curve is on cc7, the same controller as its amount, so it takes
    // curve 3; its pan curve names cc11 while the amount is on cc10, so that amount stays at curve
    // 0.
    const auto regions = sfz.parse ("<region> sample=a.wav volume_oncc7=-12 volume_curvecc7=3 pan_oncc10=50 pan_curvecc11=3\n"
                                    "<region> sample=b.wav tune_oncc1=100 tune_curvecc1=12\n"
                                    "<curve> curve_index=12 v000=0.5 v064=1 v100=0\n"
                                    "<curve> v010=1\n"
                                    "<curve> curve_index=0 v064=1\n");
    ASSERT_EQ (regions.size(), 2u);

    const auto first = amountsOf (regions[0].region);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].target, Target::volumeDecibels);
    EXPECT_EQ (first[0].curve, 3);
    EXPECT_EQ (first[1].curve, 0) << "a curve for another controller leaves the amount straight";
    // No header defines curve 3, so this region carries no curve table.
    EXPECT_EQ (regions[0].region.sfz().curves, nullptr) << "it names no curve a header defines";

    const auto& second = regions[1].region;
    // Curve 12 is defined by a header, so the region that names it gets a table.
    ASSERT_NE (second.sfz().curves, nullptr);
    EXPECT_EQ (amountsOf (second)[0].curve, 12);

    struct Point
    {
        int index, value;
        float expected;
    };
    // Curve 12 interpolates between its points: at 32 it is halfway between v000=0.5 and v064=1,
    // giving 0.75; at 82 it is halfway between v064=1 and v100=0, giving 0.5. Indices 1, 2, 3, 5
    // and 6 have values here that no header sets, and curve 0 stays 64/127 at 64 despite its
    // header.
    const Point points[] = {
        { 0, 64, 64.0f / 127.0f }, // the straight line; a header cannot replace it
        { 12, 0, 0.5f },
        { 12, 32, 0.75f },
        { 12, 64, 1.0f },
        { 12, 82, 0.5f },
        { 12, 127, 1.0f }, // v127 keeps its 1: not given
        { 1, 0, -1.0f },
        { 2, 127, 0.0f },
        { 3, 127, -1.0f },
        { 5, 127, 1.0f },
        { 6, 0, 1.0f },
        { 40, 127, 1.0f }, // nobody defines it: the straight line
    };
    for (const auto& p : points)
        EXPECT_NEAR (sfzCurveAt (second.sfz(), p.index, p.value), p.expected, 1.0e-5f) << "curve " << p.index << " at " << p.value;
}
