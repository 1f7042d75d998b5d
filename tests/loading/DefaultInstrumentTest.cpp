/*
 * Tests the two steps that choose a bank's starting instrument: reading a name from the folder's
 * mapa.json, and finding that name in a preset list. An empty name, or one that matches nothing,
 * leaves the current selection as it was.
 */
#include "banks/DefaultInstrument.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

TEST (BankMap, ReadsOnlyANonEmptyPorDefectoString)
{
    // Each pair is the file text and the expected name. A wrong type, a missing key, an array,
    // cut-off JSON and an empty file all give an empty name.
    const std::pair<const char*, const char*> cases[] = {
        { "{ \"porDefecto\": \"Strings/Violins\", \"otro\": 3 }", "Strings/Violins" },
        { "{ \"porDefecto\": \"\" }", "" },
        { "{ \"porDefecto\": 7 }", "" },
        { "{ \"otro\": \"Strings/Violins\" }", "" },
        { "[ \"Strings/Violins\" ]", "" },
        { "{ \"porDefecto\": \"Strings/Vio", "" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
    {
        SfzFixture fixture;
        fixture.write ("mapa.json", text);
        EXPECT_EQ (readDefaultInstrumentName (fixture.folder()), expected) << text;
    }

    SfzFixture withoutMap;
    EXPECT_EQ (readDefaultInstrumentName (withoutMap.folder()), "");
}

TEST (BankMap, TheLastExactMatchWinsElseTheSelectionStays)
{
    const std::vector<PresetEntry> presets { { "A", 0, 0 }, { "Strings/Violins", 0, 1 }, { "strings/violins", 0, 2 }, { "Strings/Violins", 0, 3 } };
    // The match is case-sensitive. "Strings/Violins" appears at both 1 and 3, so the later index,
    // 3, is returned.
    EXPECT_EQ (applyDefaultInstrument (presets, "Strings/Violins", 0), 3);
    EXPECT_EQ (applyDefaultInstrument (presets, "strings/violins", 0), 2);
    EXPECT_EQ (applyDefaultInstrument (presets, "Viola", 2), 2);
    EXPECT_EQ (applyDefaultInstrument (presets, "", 1), 1);
}
