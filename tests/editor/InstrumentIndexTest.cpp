/*
 * Checks InstrumentIndex the way a preset browser uses it. setEntries takes a list of PresetEntry
 * values (name, bank, program). label formats one entry by position, filter returns the positions
 * a search query keeps, and rows lays those positions out flat or grouped under program families.
 * familyOf, familyName and looksGeneralMidi classify single programs and whole banks. Every query
 * result is a list of positions into the original, unsorted entry list.
 */
#include "editor/browser/InstrumentIndex.h"

#include <gtest/gtest.h>

using namespace quenvar;

namespace
{
// A small General MIDI-like bank, in file order (not sorted): a few bank-0
// programs from several families, a variation bank and a drum kit.
std::vector<PresetEntry> generalMidiLike()
{
    // Sixteen entries, one per family: position p holds bank 0, program 8 × p, so position 6 is
    // program 48, and the extra entries start at position 16.
    std::vector<PresetEntry> entries;
    for (int program = 0; program < 128; program += 8)
        entries.push_back ({ "Family " + juce::String (program / 8), 0, program });
    // Program 49, not 48, so only bank 8's Slow Strings shares program 48 with Family 6.
    entries.push_back ({ "Strings", 0, 48 + 1 });
    entries.push_back ({ "Slow Strings", 8, 48 });
    entries.push_back ({ "Standard Kit", 128, 0 });
    // Position 19 has no name, which both the label test and the "preset" query exercise.
    entries.push_back ({ "", 0, 127 });
    return entries;
}

// Builds an index in one step; the entries are moved in, so each test works on its own fresh list.
InstrumentIndex indexOf (std::vector<PresetEntry> entries)
{
    InstrumentIndex index;
    index.setEntries (std::move (entries));
    return index;
}
} // namespace

TEST (InstrumentIndex, LabelsCarryBankAndProgramInThreeDigits)
{
    const auto index = indexOf (generalMidiLike());
    EXPECT_EQ (index.label (0), "000:000 Family 0");
    // Bank and program are each zero-padded to three digits and joined by a colon ahead of the
    // name.
    EXPECT_EQ (index.label (16), "000:049 Strings");
    EXPECT_EQ (index.label (17), "008:048 Slow Strings");
    EXPECT_EQ (index.label (18), "128:000 Standard Kit");
    // The fallback name uses the entry's position, 19, not its program, 127.
    EXPECT_EQ (index.label (19), "000:127 Preset 19") << "an unnamed entry is named after its position";
    EXPECT_EQ (index.label (20), "") << "out of range";
}

TEST (InstrumentIndex, QueriesKeepTheEntriesTheyName)
{
    const auto index = indexOf (generalMidiLike());
    struct Case
    {
        const char* query;
        std::vector<int> positions;
    };
    // Every word of a query must match, in any order, and case is ignored; a blank query keeps
    // everything. A bank:program pair matches by number, so "8:48" finds the label "008:048" while
    // "0:48" does not.
    const Case cases[] = {
        { "", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 } },
        { "   ", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 } },
        { "str", { 16, 17 } },
        { "STRINGS", { 16, 17 } },
        { "slow str", { 17 } },
        { "str slow", { 17 } },
        { "48", { 6, 17 } }, // program 48 exactly first ("Family 6"), in list order
        { "000:048", { 6 } },
        { "0:48", { 6 } },
        { "8:48", { 17 } },
        { "008:048", { 17 } },
        { "128", { 18 } },
        { "kit 128", { 18 } },
        { "49 str", { 16 } },
        { "preset", { 19 } },
        { "cello", {} },
        { "0:999", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (index.filter (c.query), c.positions) << "query \"" << c.query << "\"";
}

TEST (InstrumentIndex, AWholeNumberPutsThatProgramFirst)
{
    const auto index = indexOf ({ { "Piano 12", 0, 3 }, { "Lead", 0, 12 }, { "Pad 120", 0, 88 } });
    // Lead is program 12 and comes first; Piano 12 and Pad 120 only contain "12" in their names
    // and follow in list order, so an exact program outranks position.
    EXPECT_EQ (index.filter ("12"), (std::vector<int> { 1, 0, 2 }));
}

TEST (InstrumentIndex, GroupingPutsBankZeroUnderFamiliesAndTheRestLast)
{
    const auto index = indexOf ({ { "Kit", 128, 0 },
                                  { "Violin", 0, 40 },
                                  { "Piano", 0, 0 },
                                  { "Cello", 0, 42 },
                                  { "Organ", 0, 16 } });
    using Row = InstrumentIndex::Row;
    // Each Row is {position, family}; a heading row has position -1, and family -1 gathers the
    // banks other than 0. Families come in ascending order (0, 2, 5) and entries within a family
    // by program, so Violin (40) precedes Cello (42).
    const std::vector<Row> expected {
        { -1, 0 }, { 2, 0 }, // Piano
        { -1, 2 },
        { 4, 2 }, // Organ
        { -1, 5 },
        { 1, 5 },
        { 3, 5 }, // Strings, by program
        { -1, -1 },
        { 0, -1 }, // other banks
    };
    EXPECT_EQ (index.rows ("", true), expected);

    const std::vector<Row> strings { { -1, 5 }, { 1, 5 }, { 3, 5 } };
    // Organ matches "o" through its capital letter, so grouping keeps the case-insensitive match:
    // Piano, Organ, Violin and Cello under three headings.
    EXPECT_EQ (index.rows ("o", true).size(), 7u) << "three headings and four instruments; the kit has no o";
    EXPECT_EQ (index.rows ("l", true), strings) << "only the families with a match get a heading";

    const std::vector<Row> flat { { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 4, -1 } };
    // Without grouping there are no headings, every row carries family -1, and the order is list
    // order.
    EXPECT_EQ (index.rows ("", false), flat);
}

TEST (InstrumentIndex, FamiliesFollowTheProgramInEights)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "Piano" },
        { 7, "Piano" },
        { 8, "Percusión cromática" },
        { 40, "Cuerdas" },
        { 48, "Conjunto" },
        { 56, "Metales" },
        { 127, "Efectos de sonido" },
    };
    // Families are eight programs wide, so 0 and 7 share the first name and 127 gets the last.
    for (const auto& [program, name] : cases)
        EXPECT_STREQ (InstrumentIndex::familyName (InstrumentIndex::familyOf (program)), name) << program;
    // -1, the family used for the other banks, has a name of its own.
    EXPECT_STREQ (InstrumentIndex::familyName (-1), "Otros bancos");
}

TEST (InstrumentIndex, OnlyABankCoveringHalfTheFamiliesLooksGeneralMidi)
{
    EXPECT_TRUE (indexOf (generalMidiLike()).looksGeneralMidi());

    // Seven bank-0 programs in seven distinct families fall short; an eighth family reaches half
    // of sixteen and flips the answer.
    std::vector<PresetEntry> seven;
    for (int family = 0; family < 7; ++family)
        seven.push_back ({ "x", 0, family * 8 });
    EXPECT_FALSE (indexOf (seven).looksGeneralMidi());
    seven.push_back ({ "x", 0, 7 * 8 });
    EXPECT_TRUE (indexOf (seven).looksGeneralMidi());

    // Programs outside bank 0 are not counted, even when they span two families.
    EXPECT_FALSE (indexOf ({ { "a", 1, 0 }, { "b", 1, 8 } }).looksGeneralMidi());
}
