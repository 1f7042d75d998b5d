/*
 * Tests of the catalogue tool, each run as a separate process inside a temporary home. A test
 * writes a bank folder under the work folder and runs the tool there with relative or absolute
 * paths. It then reads the written bancos.json through readCatalogue and checks the archive it
 * names: its address, its size and SHA-256, and its entries byte for byte against the bank's own
 * files. Refused runs are checked for exit code, a single prefixed error line and no catalogue
 * left behind.
 */
#include "CatalogueToolRun.h"

#include "download/Catalogue.h"
#include "support/Sf2Writer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// Every path lies under the temporary home, and the bank and output names match the relative
// arguments the tests pass, since the tool runs with work as its folder.
class CatalogueTool : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File work = home.home().getChildFile ("work");
    juce::File bank = work.getChildFile ("Coro Escolar");
    juce::File output = work.getChildFile ("publicar");

    void SetUp() override { work.createDirectory(); }

    ToolRun run (const juce::StringArray& args) { return runCatalogueTool (args, work); }

    // Runs the tool and reads the catalogue it wrote as the worker would.
    CatalogueEntry buildCatalogue (const juce::StringArray& args)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void; a failed run still goes on to read whatever catalogue is there.
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 0) << result.errors;
        EXPECT_EQ (result.errors, "");

        CatalogueEntry entry;
        EXPECT_TRUE (readCatalogue (output.getChildFile ("bancos.json").loadFileAsString(), entry));
        return entry;
    }

    juce::File archiveNamedIn (const CatalogueEntry& entry) const
    {
        // The archive is looked for in the output folder under the last segment of its address,
        // e.g. coro-2.1.zip for an address ending in /coro-2.1.zip.
        return output.getChildFile (entry.url.fromLastOccurrenceOf ("/", false, false));
    }
};

// The archive stores the bank inside its folder, so each name gets the folder and a slash in
// front: Voces/Soprano.sfz becomes Coro Escolar/Voces/Soprano.sfz.
FileContents underFolder (const juce::String& folder, const FileContents& files)
{
    FileContents prefixed;
    for (const auto& [name, content] : files)
        prefixed[(folder + "/").toStdString() + name] = content;
    return prefixed;
}
} // namespace

TEST_F (CatalogueTool, WritesTheArchiveAndACatalogueTheWorkerAccepts)
{
    const auto bankFiles = writeChoirBank (bank);

    const auto entry = buildCatalogue ({ "Coro Escolar", "publicar", "http://sonidos.example.org/bancos", "--id", "coro", "--version", "2.1" });

    // The address is the base, a slash, then id-version.zip: id coro and version 2.1 give
    // coro-2.1.zip.
    EXPECT_EQ (entry.url, "http://sonidos.example.org/bancos/coro-2.1.zip");
    EXPECT_EQ (entry.folderName, "Coro Escolar");
    EXPECT_EQ (entry.entry["id"], juce::var ("coro"));
    EXPECT_EQ (entry.entry["version"], juce::var ("2.1"));

    const auto archive = archiveNamedIn (entry);
    ASSERT_TRUE (archive.existsAsFile());
    // Size and hash in the catalogue must describe the archive as it lies on disk.
    EXPECT_EQ (entry.bytes, archive.getSize());
    EXPECT_EQ (entry.sha256, juce::SHA256 (archive).toHexString());

    // The bank's folder at the top level, byte for byte, hidden files left out.
    EXPECT_EQ (archiveEntries (archive), underFolder ("Coro Escolar", bankFiles));

    // Only the archive and the catalogue: no temporary files left behind.
    EXPECT_EQ (output.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    // Counted again with hidden entries included, so a hidden temporary file left behind would
    // also raise the count above two.
    EXPECT_EQ (output.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (CatalogueTool, NamesTheArchiveAfterTheFolderByDefault)
{
    writeChoirBank (bank);

    // A trailing slash on the address does not double the separator.
    const auto entry = buildCatalogue ({ bank.getFullPathName(), output.getFullPathName(), "https://example.org/sonidos/bancos/" });
    // With no --id or --version, the id comes from the folder name (Coro Escolar becomes
    // coro-escolar) and the version is 1.
    EXPECT_EQ (entry.url, "https://example.org/sonidos/bancos/coro-escolar-1.zip");
    EXPECT_EQ (entry.entry["id"], juce::var ("coro-escolar"));
    EXPECT_EQ (entry.entry["version"], juce::var ("1"));
    EXPECT_TRUE (archiveNamedIn (entry).existsAsFile());
}

TEST_F (CatalogueTool, NamesThatNeedCareStayUsable)
{
    // A folder name with letters beyond ASCII keeps them as the installed
    // folder's name; the archive's address gets only plain characters.
    const auto accented = work.getChildFile (juce::String::fromUTF8 ("Niños Cantores"));
    accented.getChildFile ("uno.sfz").create();
    accented.getChildFile ("uno.sfz").replaceWithText ("<region> sample=a.wav\n");

    const auto entry = buildCatalogue ({ accented.getFullPathName(), "publicar", "http://127.0.0.1:8000", "--version", "2024/05 beta" });
    EXPECT_EQ (entry.folderName, juce::String::fromUTF8 ("Niños Cantores"));
    // Here the ñ, the version's slash and its space each become a dash and letters go lower case,
    // giving ni-os-cantores-2024-05-beta, while the catalogue keeps the version as given.
    EXPECT_EQ (entry.url, "http://127.0.0.1:8000/ni-os-cantores-2024-05-beta.zip");
    EXPECT_EQ (entry.entry["version"], juce::var ("2024/05 beta"));
    EXPECT_EQ (archiveEntries (archiveNamedIn (entry)).count (juce::String::fromUTF8 ("Niños Cantores/uno.sfz").toStdString()), 1u);
}

TEST_F (CatalogueTool, StoresWhatLinksPointTo)
{
    // A bank put together from links (as the first-run folder is) must carry
    // the data itself, not links that mean nothing on the user's machine.
    Sf2Writer sf2;
    // A minimal SoundFont with one sample, one instrument and one preset, written outside the bank
    // folder.
    const int sample = sf2.addSample (std::vector<int16_t> (200, 1000), 44100, 60);
    const int instrument = sf2.addInstrument ("Tono", { { Sf2Writer::sample (sample) } });
    sf2.addPreset ("Tono", 0, 0, { { Sf2Writer::instrument (instrument) } });
    const auto elsewhere = work.getChildFile ("elsewhere/tono.sf2");
    elsewhere.getParentDirectory().createDirectory();
    ASSERT_TRUE (sf2.writeTo (elsewhere));

    bank.createDirectory();
    // The bank holds only a symbolic link to it; the test stops here if the link cannot be made,
    // as nothing after would mean anything.
    ASSERT_TRUE (elsewhere.createSymbolicLink (bank.getChildFile ("tono.sf2"), true));

    const auto result = run ({ "Coro Escolar", "publicar", "http://h/b" });
    EXPECT_EQ (result.exitCode, 0) << result.errors;
    // A bank of SoundFonts alone installs, but is not opened by itself.
    EXPECT_TRUE (result.errors.contains ("warning: no .sfz file")) << result.errors;

    // The expected bytes come from the real file, so the archive entry must hold its data rather
    // than a link.
    const auto expected = filesBelow (elsewhere.getParentDirectory()).at ("tono.sf2");
    const auto entries = archiveEntries (output.getChildFile ("coro-escolar-1.zip"));
    ASSERT_EQ (entries.count ("Coro Escolar/tono.sf2"), 1u);
    EXPECT_EQ (entries.at ("Coro Escolar/tono.sf2"), expected);
}

TEST_F (CatalogueTool, RefusesWhatItCannotPackWithOneLine)
{
    // One row per refusal: how to lay out the case's folders, the arguments, the exit code and a
    // fragment of the single error line. In this table exit code 1 goes with missing or unusable
    // folders, and 2 goes with a wrong address or wrong arguments.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& bankFolder, const juce::File& workFolder)> prepare;
        juce::StringArray args;
        int exitCode;
        const char* message;
    };

    const auto nothing = [] (const juce::File&, const juce::File&) {};
    const auto choir = [] (const juce::File& bankFolder, const juce::File&) { writeChoirBank (bankFolder); };

    const Case cases[] = {
        { "missing bank folder", nothing, { "Coro Escolar", "publicar", "http://h/b" }, 1, "bank folder not found: " },
        { "bank is a file", [] (const juce::File& b, const juce::File&) { b.create(); }, { "Coro Escolar", "publicar", "http://h/b" }, 1, "not a folder: " },
        { "no bank files",
          [] (const juce::File& b, const juce::File&)
          {
              b.getChildFile ("samples/a.wav").create();
              b.getChildFile ("notes.txt").create();
              b.getChildFile (".hidden.sfz").create(); // hidden files are no part of the bank
              b.getChildFile (".old/x.sf2").create();
          },
          { "Coro Escolar", "publicar", "http://h/b" },
          1,
          "no .sf2 or .sfz files in " },
        { "output below a file",
          [] (const juce::File& b, const juce::File& w)
          {
              writeChoirBank (b);
              w.getChildFile ("a-file").replaceWithText ("x");
          },
          { "Coro Escolar", "a-file/publicar", "http://h/b" },
          1,
          "cannot write to output folder " },
        { "output inside the bank", choir, { "Coro Escolar", "Coro Escolar/publicar", "http://h/b" }, 1, "must not lie inside the bank folder" },
        { "address without a scheme", choir, { "Coro Escolar", "publicar", "example.org/bancos" }, 2, "full address" },
        { "address with nothing after the scheme", choir, { "Coro Escolar", "publicar", "https:///" }, 2, "full address" },
        { "too few arguments", choir, { "Coro Escolar", "publicar" }, 2, "usage: " },
        { "unknown option", choir, { "Coro Escolar", "publicar", "http://h/b", "--zip" }, 2, "unknown option --zip" },
        { "option without a value", choir, { "Coro Escolar", "publicar", "http://h/b", "--id" }, 2, "--id needs a value" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case works in a folder of its own named after it, e.g. missing-bank-folder, so one
        // case's files never reach another.
        const auto caseFolder = work.getChildFile (juce::String (c.name).replaceCharacter (' ', '-'));
        // The bank folder is passed whether or not the case creates it; relative arguments resolve
        // against the case folder, where the tool runs.
        c.prepare (caseFolder.getChildFile ("Coro Escolar"), caseFolder);

        const auto result = runCatalogueTool (c.args, caseFolder);
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_TRUE (result.errors.startsWith ("velmora-catalogue: ")) << result.errors;
        EXPECT_TRUE (result.errors.contains (c.message)) << result.errors;
        // Trailing whitespace is trimmed first so that a final newline does not count as a second
        // line.
        EXPECT_EQ (juce::StringArray::fromLines (result.errors.trimEnd()).size(), 1) << result.errors;
        // No catalogue may appear in either output location, the one inside the bank included.
        EXPECT_FALSE (caseFolder.getChildFile ("publicar/bancos.json").exists());
        EXPECT_FALSE (caseFolder.getChildFile ("Coro Escolar/publicar/bancos.json").exists());
    }
}

TEST_F (CatalogueTool, ASecondRunReplacesTheCatalogue)
{
    writeChoirBank (bank);
    const auto first = buildCatalogue ({ "Coro Escolar", "publicar", "http://h/b", "--version", "1" });

    // A new instrument changes the bank, so the second archive must differ in hash and list the
    // new file.
    bank.getChildFile ("Voces/Alto.sfz").replaceWithText ("<region> sample=../samples/la.wav\n");
    const auto second = buildCatalogue ({ "Coro Escolar", "publicar", "http://h/b", "--version", "2" });

    EXPECT_EQ (second.url, "http://h/b/coro-escolar-2.zip");
    EXPECT_NE (second.sha256, first.sha256);
    EXPECT_EQ (archiveEntries (archiveNamedIn (second)).count ("Coro Escolar/Voces/Alto.sfz"), 1u);
    EXPECT_TRUE (archiveNamedIn (first).existsAsFile()) << "an older archive is left for clients still fetching it";
}
