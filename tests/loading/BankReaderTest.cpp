/*
 * Tests readBank, which turns a folder, a single .sfz file or a SoundFont into one bank with a
 * preset list, together with bankFolderOf and sfzInstrumentName. Files are laid out with
 * SfzFixture, and small SoundFonts come from Sf2Writer. Each test passes an error out-parameter to
 * readBank. It then checks the returned bank's presets, path, kind and note rules, or the error
 * left behind when nothing loads.
 */
#include "banks/BankReader.h"
#include "support/BankErrorNames.h"
#include "support/Sf2Writer.h"
#include "support/SfzFixture.h"
#include "support/SyntheticBank.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// One region naming a sample is enough to make a file playable. Rows that use only lokey name no
// sample and yield nothing.
const char* const oneRegion = "<region> sample=a.wav\n";

std::vector<juce::String> names (const SF2File& bank)
{
    std::vector<juce::String> result;
    for (const auto& entry : bank.presets)
        result.push_back (entry.name);
    return result;
}

// Serialised one-sine SoundFont, used to put real SoundFont bytes under any file name.
juce::MemoryBlock smallSoundFont()
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (sineTable (1000, 100.0), 44100, 60);
    const int instrument = sf2.addInstrument ("Sine", { { Sf2Writer::sample (sample) } });
    sf2.addPreset ("Sine", 0, 0, { { Sf2Writer::instrument (instrument) } });
    return sf2.toMemory();
}
} // namespace

TEST (BankReader, AFolderIsAnSfzBankNamedByRelativePathsSortedWithoutCase)
{
    SfzFixture fixture;
    fixture.write ("Strings/Violins.sfz", oneRegion);
    fixture.write ("brass/Horn.sfz", oneRegion);
    // Not "Brass/": where file names ignore case (Windows) that would be
    // the same folder as "brass/".
    fixture.write ("Bells/trumpet.SFZ", oneRegion);
    fixture.write ("Choir.v2/Altos 1.sfz", oneRegion);
    fixture.write ("Strings/notes.txt", oneRegion);

    auto error = BankError::none;
    const auto bank = readBank (fixture.folder(), error);
    ASSERT_NE (bank, nullptr) << error;
    EXPECT_EQ (error, BankError::none);

    // Names are paths relative to the folder without the extension, sorted ignoring case: Bells,
    // brass, Choir.v2, Strings. The dot inside "Choir.v2" is kept.
    const std::vector<juce::String> expected { "Bells/trumpet", "brass/Horn", "Choir.v2/Altos 1", "Strings/Violins" };
    EXPECT_EQ (names (*bank), expected);
    EXPECT_EQ (bank->path, fixture.folder().getFullPathName());
    // A folder bank keeps no file bytes and builds no instrument until asked.
    EXPECT_TRUE (bank->fileData.isEmpty());
    ASSERT_NE (bank->sfz, nullptr);
    EXPECT_EQ (bank->sfz->numInstruments(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bank->sfz->builtList (i), nullptr) << "nothing is decoded while reading";
}

TEST (BankReader, FilesWithoutRegionsGetNoEntryAndNumbersFollowTheList)
{
    SfzFixture fixture;
    // 131 files, I000 to I130; only I001 has a region with no sample.
    for (int i = 0; i < 131; ++i)
        fixture.write ("I" + juce::String (i).paddedLeft ('0', 3) + ".sfz", i == 1 ? "<region> lokey=60\n" : oneRegion);

    auto error = BankError::none;
    const auto bank = readBank (fixture.folder(), error);
    ASSERT_NE (bank, nullptr) << error;
    ASSERT_EQ (bank->presets.size(), 130u) << "the file without a sample is left out";

    // Index 1 holds I002, because I001 is dropped and numbering follows the list, not the file
    // names.
    EXPECT_EQ (bank->presets[1].name, "I002");
    // List index i gets bank i / 128 and program i % 128. So index 127 is bank 0, program 127, and
    // index 128 rolls over to bank 1, program 0.
    const std::tuple<int, int, int> numbers[] = { { 0, 0, 0 }, { 127, 0, 127 }, { 128, 1, 0 }, { 129, 1, 1 } };
    for (const auto& [index, bankNumber, program] : numbers)
    {
        EXPECT_EQ (bank->presets[(size_t) index].bank, bankNumber) << index;
        EXPECT_EQ (bank->presets[(size_t) index].program, program) << index;
    }
    EXPECT_EQ (bank->sfz->definitions.size(), 130u);
}

TEST (BankReader, KindsAndFailures)
{
    SfzFixture fixture;
    const auto empty = fixture.folder().getChildFile ("Empty");
    empty.createDirectory();
    // A folder holding only a .sf2 is not read as that SoundFont; the row expects
    // folderWithoutSfz.
    empty.getChildFile ("bank.sf2").replaceWithData (smallSoundFont().getData(), smallSoundFont().getSize());

    const auto silent = fixture.write ("Silent/Nothing.sfz", "<region> lokey=1\n");
    const auto single = fixture.write ("Single/Solo/Flute.sfz", oneRegion);

    // Content, not extension, decides for other files: plain text under .dat fails as
    // notSoundFont, while SoundFont bytes under .dat load.
    const auto notSoundFont = fixture.folder().getChildFile ("bank.dat");
    notSoundFont.replaceWithText ("plain text");
    const auto soundFontDat = fixture.folder().getChildFile ("real.dat");
    soundFontDat.replaceWithData (smallSoundFont().getData(), smallSoundFont().getSize());

    struct Case
    {
        const char* what;
        juce::File path;
        bool loads;
        BankError error;
        bool sfz;
    };
    // A missing .sfz file reports noPlayableRegion, whereas a missing .sf2 reports cannotRead.
    const Case cases[] = {
        { "a folder with only a .sf2 file", empty, false, BankError::folderWithoutSfz, false },
        { "a folder whose .sfz yields nothing", silent.getParentDirectory(), false, BankError::noPlayableRegion, false },
        { "a single .sfz file", single, true, BankError::none, true },
        { "a .sfz file yielding nothing", silent, false, BankError::noPlayableRegion, false },
        { "a missing .sfz file", fixture.folder().getChildFile ("Missing.sfz"), false, BankError::noPlayableRegion, false },
        { "bank.dat that is no SoundFont", notSoundFont, false, BankError::notSoundFont, false },
        { "a SoundFont named .dat", soundFontDat, true, BankError::none, false },
        { "a missing file", fixture.folder().getChildFile ("gone.sf2"), false, BankError::cannotRead, false },
    };

    for (const auto& c : cases)
    {
        // Preset to a wrong value, so each row proves that readBank writes the error on success as
        // well as on failure.
        auto error = BankError::cannotRead; // stale
        const auto bank = readBank (c.path, error);
        EXPECT_EQ (bank != nullptr, c.loads) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        if (bank != nullptr)
        {
            EXPECT_EQ (bank->sfz != nullptr, c.sfz) << c.what;
            // The bank's path is the path that was passed in, whether a folder or a single file.
            EXPECT_EQ (bank->path, c.path.getFullPathName()) << c.what;
        }
    }
}

TEST (BankReader, ASingleFileIsNamedFromItsOwnFolder)
{
    SfzFixture fixture;
    const auto horn = fixture.write ("B/Brass/Horn.sfz", oneRegion);
    auto error = BankError::none;
    const auto bank = readBank (horn, error);
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->presets.size(), 1u);
    EXPECT_EQ (bank->presets[0].name, "Horn");
    // A file gives its parent folder, and a folder gives itself.
    EXPECT_EQ (bankFolderOf (horn), horn.getParentDirectory());
    EXPECT_EQ (bankFolderOf (fixture.folder()), fixture.folder());
}

TEST (BankReader, InstrumentNames)
{
    // Paths are only compared, never read from disk, so this folder need not exist.
    const juce::File bank ("/banks/B");
    const std::pair<const char*, const char*> cases[] = {
        { "/banks/B/Strings/Violins 1.sfz", "Strings/Violins 1" },
        { "/banks/B/Horn.sfz", "Horn" },
        { "/banks/B/Old.Brass/Tuba.v1.sfz", "Old.Brass/Tuba.v1" },
        { "/banks/B/back\\slash.sfz", "back/slash" },
    };
    // A backslash in a name becomes a slash, giving "back/slash". Dots before the final extension
    // stay, as in "Tuba.v1".
    for (const auto& [path, name] : cases)
        EXPECT_EQ (sfzInstrumentName (juce::File (path), bank), name) << path;
}

// The voices learn how a bank's notes play from the rules its reader set,
// never from the format's name: a folder, a single .sfz file and a
// SoundFont each bring their own.
TEST (BankReader, EachReaderSetsItsFormatsNoteRules)
{
    SfzFixture fixture;
    fixture.write ("Strings/Violins.sfz", oneRegion);
    const auto soundFont = fixture.folder().getChildFile ("small.sf2");
    ASSERT_TRUE (soundFont.replaceWithData (smallSoundFont().getData(), smallSoundFont().getSize()));

    struct Case
    {
        const char* what;
        juce::File file;
        bool sfzRules;
    };
    const Case cases[] = {
        { "an SFZ folder", fixture.folder().getChildFile ("Strings"), true },
        { "a single .sfz file", fixture.folder().getChildFile ("Strings/Violins.sfz"), true },
        { "a SoundFont", soundFont, false },
    };
    for (const auto& c : cases)
    {
        auto error = BankError::none;
        const auto bank = readBank (c.file, error);
        ASSERT_NE (bank, nullptr) << c.what << ": " << error;
        // All three flags move together: on for both SFZ readers and off for the SoundFont.
        EXPECT_EQ (bank->noteRules.sfzNoteRules, c.sfzRules) << c.what;
        EXPECT_EQ (bank->noteRules.reachBeyondEdges, c.sfzRules) << c.what;
        EXPECT_EQ (bank->noteRules.regionBendRange, c.sfzRules) << c.what;
    }
}
