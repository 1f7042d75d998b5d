/*
 * Feeds SFZ text to tokenizeSfz and turns each region it reports into one merged opcode map, which
 * the tests compare with expected values. One table checks how a line splits into opcode names and
 * values. Another checks which header clears which level and how values pass from control, global,
 * master and group down to regions. A last test goes through SfzFixture to check that parsed
 * opcodes land in region fields and sample paths.
 */
#include "banks/sfz/SfzTokenizer.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

using namespace quenvar;
using quenvar::test::SfzFixture;

namespace
{
// Every region's opcodes as they apply to it: each header level in turn, a
// later level replacing an earlier one's value.
std::vector<SfzOpcodeMap> regionsOf (const std::string& text)
{
    std::vector<SfzOpcodeMap> regions;
    tokenizeSfz (text, [&] (const SfzHeaderLevels& levels)
                 {
                     SfzOpcodeMap merged;
                     // Takes the levels' addresses, lowest priority first, so no map is copied and
                     // region values are written last. Example: with global tune=2 and region
                     // tune=5, tune ends at 5.
                     for (const auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region })
                         for (const auto& [name, value] : *level)
                             merged[name] = value;
                     regions.push_back (merged);
                 });
    return regions;
}

// After "<region>" plus line, the last reported region must hold opcode with value, or lack it
// when value is null.
struct ValueCase
{
    const char* line;
    const char* opcode;
    const char* value; // nullptr: the opcode is absent
};

// Values keep inner spaces and are trimmed at both ends, and a tab separates opcodes. Only the
// first '=' splits, names are lower-cased, and a space before '=' yields no opcode. A repeated
// opcode keeps its last value, and "//" stays part of a value.
const ValueCase valueCases[] = {
    { "sample=Violin C4.wav lokey=60", "sample", "Violin C4.wav" },
    { "sample=Violin C4.wav lokey=60", "lokey", "60" },
    { "sample=  spaced  name.wav   ", "sample", "spaced  name.wav" },
    { "sample=a.wav\tlokey=60", "sample", "a.wav" },
    { "sample=a=b.wav", "sample", "a=b.wav" },
    { "sample=a.wav<region>", "sample", nullptr }, // the new region has no sample
    { "LoKey=60", "lokey", "60" },
    { "sample=Mixed Case.WAV", "sample", "Mixed Case.WAV" },
    { "sample= lokey=60", "sample", "" },
    { "lokey =60", "lokey", nullptr },
    { "$x=1 lokey=5", "x", "1" },
    { "junk text lokey=5", "lokey", "5" },
    { "hikey=90 hikey=80", "hikey", "80" },
    { "sample=a.wav // not a comment to the tokenizer", "sample", "a.wav // not a comment to the tokenizer" },
};
} // namespace

TEST (SfzTokenizer, OpcodeValuesKeepInnerSpaces)
{
    for (const auto& c : valueCases)
    {
        SCOPED_TRACE (c.line);
        // The header gives the line's opcodes a region; when the line opens another region, back()
        // is that newer, empty one.
        const auto regions = regionsOf (std::string ("<region>") + c.line);
        // An ASSERT here returns from the whole test, so the remaining cases are skipped.
        ASSERT_FALSE (regions.empty());
        const auto& opcodes = regions.back();
        const auto found = opcodes.find (c.opcode);
        // A missing opcode that should be present is reported by name, so end() is never
        // dereferenced.
        if (c.value == nullptr)
            EXPECT_EQ (found, opcodes.end());
        else if (found == opcodes.end())
            ADD_FAILURE() << "missing " << c.opcode;
        else
            EXPECT_EQ (found->second, c.value);
    }
}

TEST (SfzTokenizer, HeaderLevelsAndTheirClearingRules)
{
    // Lists the tune every reported region should see, in order, so the region count is checked as
    // well.
    struct LevelCase
    {
        const char* name;
        const char* text;
        std::vector<const char*> tuneOfEachRegion; // "" when absent
    };
    // Global clears master and group, master clears group, and a new group clears group, while
    // control outlasts all of these and repeated control headers add up. The lower level wins a
    // shared opcode. Opcodes under no known header are dropped, and header names ignore case and
    // spaces.
    const LevelCase cases[] = {
        { "group applies to following regions", "<group> tune=1 <region> <region> tune=2 <region>", { "1", "2", "1" } },
        { "next group clears the group", "<group> tune=1 <region> <group> <region>", { "1", "" } },
        { "global clears master and group", "<master> tune=1 <group> tune=2 <global> <region>", { "" } },
        { "master clears group", "<group> tune=2 <master> <region>", { "" } },
        { "global survives a group", "<global> tune=3 <group> <region>", { "3" } },
        { "control survives everything", "<control> tune=4 <global> <master> <group> <region>", { "4" } },
        { "control headers accumulate", "<control> tune=4 <control> lokey=1 <region>", { "4" } },
        { "region level wins", "<control> tune=1 <global> tune=2 <master> tune=3 <group> tune=4 <region> tune=5", { "5" } },
        { "group wins over master", "<master> tune=3 <group> tune=4 <region>", { "4" } },
        { "opcodes before any header are dropped", "tune=9 <region>", { "" } },
        { "opcodes under an unknown header are dropped", "<group> tune=1 <curve> tune=9 <region>", { "1" } },
        { "unknown header ends a region", "<region> <effect> tune=9", { "" } },
        { "header names ignore case and spaces", "< Group > tune=6 <REGION>", { "6" } },
        { "header without > is ignored with its line", "<group> tune=1\n<region tune=9\n<region>", { "1" } },
        { "region opcodes do not leak", "<region> tune=7 <region>", { "7", "" } },
        { "region headers only, no opcodes", "<region><region><region>", { "", "", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto regions = regionsOf (c.text);
        ASSERT_EQ (regions.size(), c.tuneOfEachRegion.size());
        for (size_t i = 0; i < regions.size(); ++i)
        {
            const auto found = regions[i].find ("tune");
            // An absent tune becomes an empty string so it compares with the table's "".
            EXPECT_EQ (found == regions[i].end() ? std::string() : found->second, c.tuneOfEachRegion[i]) << "region " << i;
        }
    }
}

TEST (SfzTokenizer, RegionsEndAtTheNextHeaderWithLevelsAsThen)
{
    // A group header closes the open region before it clears the group, so
    // the region still sees its own group.
    const auto regions = regionsOf ("<group> tune=1 <region> sample=a.wav <group> tune=2");
    // The trailing group opens no region, so only one region is reported.
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].at ("tune"), "1");
}

TEST (SfzTokenizer, ThroughTheReader)
{
    SfzFixture sfz;
    // CRLF line ends, a group giving keys 10 to 20, and a curve header whose opcode must not reach
    // either region or add one.
    const auto regions = sfz.parse ("<group> lokey=10 hikey=20\r\n<region> sample=Violin C4.wav\r\n<region> sample=b.wav lokey=15\r\n<curve> lokey=1\r\n");
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[0].samplePath, sfz.folder().getChildFile ("Violin C4.wav").getFullPathName());
    EXPECT_EQ (regions[0].region.loKey, 10);
    EXPECT_EQ (regions[1].region.loKey, 15);
    // The second region overrides lokey but takes hikey 20 from the group.
    EXPECT_EQ (regions[1].region.hiKey, 20);
}
