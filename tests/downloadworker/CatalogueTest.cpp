/*
 * Checks the catalogue reader, the choice of catalogue address and the free-space arithmetic that
 * runs before a download. readCatalogue parses JSON text and fills a CatalogueEntry from the first
 * element of the "bancos" array, returning false for every unusable document listed below. The
 * helpers build that text from small string pieces, so each test changes one member of an
 * otherwise complete entry. Folder names are checked twice: once for the legal-name cleanup, and
 * once for staying directly inside a banks folder. The address tests set the environment variable
 * inside a block, and ScopedEnvironment restores it when the block ends.
 */
#include "download/Catalogue.h"
#include "download/CatalogueAddress.h"
#include "download/DiskSpace.h"
#include "download/PlainFolderName.h"
#include "language/CatalogueHost.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quenvar;
using quenvar::test::ScopedEnvironment;

namespace
{
// Sixty-four characters, the length the reader requires of a SHA-256 hex digest; the 63- and
// 65-character cases below are refused.
const juce::String digest64 = juce::String::repeatedString ("ab", 32);

// A catalogue with one entry made of the given JSON members, plus a second,
// complete entry that must never be looked at.
juce::String catalogueWithFirstEntry (const juce::String& members)
{
    // The second entry is complete and valid, so a case can only fail because of the first entry.
    // The reader must never fall back to a later entry when the first one is unusable.
    return "{ \"bancos\": [ { " + members + " }, "
           + "{ \"url\": \"http://127.0.0.1/b.zip\", \"carpeta\": \"B\", \"sha256\": \"" + digest64
           + "\", \"bytes\": 10 } ] }";
}

// Holds every member the reader needs, plus id and version. The tests read id and version back
// through the raw entry object.
juce::String completeMembers (const juce::String& carpeta = "Norvane Orquesta")
{
    return "\"url\": \"http://127.0.0.1/a.zip\", \"carpeta\": \"" + carpeta + "\", \"sha256\": \""
           + digest64 + "\", \"bytes\": 1234, \"id\": \"orq\", \"version\": 3";
}
} // namespace

TEST (Catalogue, ReadsFirstEntry)
{
    CatalogueEntry bank;
    // Id and version come from bank.entry, the parsed JSON object of the first entry, so members
    // the reader does not type stay available. The version keeps its JSON number type.
    ASSERT_TRUE (readCatalogue (catalogueWithFirstEntry (completeMembers()), bank));
    EXPECT_EQ (bank.url, "http://127.0.0.1/a.zip");
    EXPECT_EQ (bank.folderName, "Norvane Orquesta");
    EXPECT_EQ (bank.sha256, digest64);
    EXPECT_EQ (bank.bytes, 1234);
    EXPECT_EQ (bank.entry.getProperty ("id", {}).toString(), "orq");
    EXPECT_EQ ((int) bank.entry.getProperty ("version", {}), 3);
}

TEST (Catalogue, DigestIsLowerCasedAndSizeMayExceed32Bits)
{
    CatalogueEntry bank;
    const auto upper = digest64.toUpperCase();
    // The size 5000000000 needs more than 32 bits, so bytes must be held as a 64-bit integer. The
    // upper-case digest must come back lower-cased.
    ASSERT_TRUE (readCatalogue ("{\"bancos\":[{\"url\":\"u\",\"carpeta\":\"c\",\"sha256\":\"" + upper
                                    + "\",\"bytes\":5000000000}]}",
                                bank));
    EXPECT_EQ (bank.sha256, digest64);
    EXPECT_EQ (bank.bytes, 5000000000LL);
}

TEST (Catalogue, FolderNameIsMadeLegal)
{
    CatalogueEntry bank;
    // Characters not allowed in a file name are dropped, not replaced: "Or:qu*es?ta" becomes
    // "Orquesta".
    ASSERT_TRUE (readCatalogue (catalogueWithFirstEntry (completeMembers ("Or:qu*es?ta")), bank));
    EXPECT_EQ (bank.folderName, "Orquesta");

    // A 300-character name is cut to 128 characters.
    ASSERT_TRUE (readCatalogue (catalogueWithFirstEntry (completeMembers (juce::String::repeatedString ("x", 300))), bank));
    EXPECT_EQ (bank.folderName.length(), 128);
}

TEST (Catalogue, UnusableDocumentsAreRefused)
{
    const auto url = juce::String ("\"url\": \"http://127.0.0.1/a.zip\"");
    const auto carpeta = juce::String ("\"carpeta\": \"Norvane Orquesta\"");
    const auto sha = "\"sha256\": \"" + digest64 + "\"";
    const auto bytes = juce::String ("\"bytes\": 1234");

    struct Case
    {
        const char* what;
        juce::String text;
    };
    // Each case breaks one thing in an otherwise usable document. Zero, negative, 1e300 and string
    // sizes are all refused. The two deep-nesting cases cover nesting that fills the whole text
    // and nesting hidden 70 levels down inside an extra member of the entry.
    const Case cases[] = {
        { "empty text", "" },
        { "not JSON", "<html>Not found</html>" },
        { "truncated JSON", "{\"bancos\": [ {\"url\": " },
        { "top level is an array", "[" + catalogueWithFirstEntry (completeMembers()) + "]" },
        { "no bancos", "{\"banks\": []}" },
        { "bancos is an object", "{\"bancos\": {" + completeMembers() + "}}" },
        { "bancos is empty", "{\"bancos\": []}" },
        { "first entry is a string", "{\"bancos\": [\"Norvane\", {" + completeMembers() + "}]}" },
        { "no url", catalogueWithFirstEntry (carpeta + "," + sha + "," + bytes) },
        { "empty url", catalogueWithFirstEntry ("\"url\": \"\"," + carpeta + "," + sha + "," + bytes) },
        { "no carpeta", catalogueWithFirstEntry (url + "," + sha + "," + bytes) },
        { "carpeta only illegal characters", catalogueWithFirstEntry (url + ",\"carpeta\": \"/:*?\"," + sha + "," + bytes) },
        { "no sha256", catalogueWithFirstEntry (url + "," + carpeta + "," + bytes) },
        { "sha256 of 63", catalogueWithFirstEntry (url + "," + carpeta + ",\"sha256\": \"" + digest64.dropLastCharacters (1) + "\"," + bytes) },
        { "sha256 of 65", catalogueWithFirstEntry (url + "," + carpeta + ",\"sha256\": \"" + digest64 + "a\"," + bytes) },
        { "no bytes", catalogueWithFirstEntry (url + "," + carpeta + "," + sha) },
        { "zero bytes", catalogueWithFirstEntry (url + "," + carpeta + "," + sha + ",\"bytes\": 0") },
        { "negative bytes", catalogueWithFirstEntry (url + "," + carpeta + "," + sha + ",\"bytes\": -5") },
        { "bytes beyond 64 bits", catalogueWithFirstEntry (url + "," + carpeta + "," + sha + ",\"bytes\": 1e300") },
        { "bytes not a number", catalogueWithFirstEntry (url + "," + carpeta + "," + sha + ",\"bytes\": \"many\"") },
        { "nested far too deep", juce::String::repeatedString ("[", 100000) },
        { "deep inside an entry", catalogueWithFirstEntry (completeMembers() + ", \"x\": " + juce::String::repeatedString ("{\"a\":", 70) + "1" + juce::String::repeatedString ("}", 70)) },
    };

    for (const auto& c : cases)
    {
        // A fresh entry for each case, so values left by an earlier case cannot carry over.
        CatalogueEntry bank;
        EXPECT_FALSE (readCatalogue (c.text, bank)) << c.what;
    }
}

TEST (Catalogue, DigestDigitsAreNotJudgedHere)
{
    // 64 characters that are not hexadecimal pass; the download's digest
    // comparison rejects them later.
    CatalogueEntry bank;
    const auto notHex = juce::String::repeatedString ("zz", 32);
    EXPECT_TRUE (readCatalogue ("{\"bancos\":[{\"url\":\"u\",\"carpeta\":\"c\",\"sha256\":\"" + notHex + "\",\"bytes\":1}]}", bank));
}

TEST (Catalogue, FolderNamesThatLeaveTheBanksFolderAreRefused)
{
    // These names are refused outright, not cleaned: the dot names and names starting with a
    // tilde.
    const char* refused[] = { ".", "..", "~", "~root", "~/x" };

    for (auto* name : refused)
    {
        CatalogueEntry bank;
        EXPECT_FALSE (readCatalogue (catalogueWithFirstEntry (completeMembers (name)), bank)) << name;
    }

    // Separators are removed by the legal-name rule, which leaves harmless
    // plain names; each stays directly inside any folder.
    const juce::File banks ("/tmp/velmora-banks");
    // Once separators are stripped, each of these becomes a single path component. In the C++
    // source "..\\\\.." puts two backslashes into the JSON, which unescapes them to one.
    const char* accepted[] = { "/etc", "../..", "..\\\\..", "a/../b", "...", ".hidden", "Norvane Orquesta" };

    for (auto* name : accepted)
    {
        CatalogueEntry bank;
        ASSERT_TRUE (readCatalogue (catalogueWithFirstEntry (completeMembers (name)), bank)) << name;
        // Both the bank folder and its download part file must resolve directly inside the banks
        // folder. The check uses a fixed path that need not exist on disk.
        EXPECT_EQ (banks.getChildFile (bank.folderName).getParentDirectory(), banks) << name;
        EXPECT_EQ (banks.getChildFile (bank.folderName + ".zip.part").getParentDirectory(), banks) << name;
    }
}

TEST (Catalogue, PlainFolderNames)
{
    EXPECT_TRUE (isPlainFolderName ("Norvane Orquesta"));
    EXPECT_TRUE (isPlainFolderName ("a~b"));
    // An empty name, or any name holding a forward slash or a backslash, is not plain; a tilde in
    // the middle of a name is allowed.
    EXPECT_FALSE (isPlainFolderName (""));
    EXPECT_FALSE (isPlainFolderName ("a/b"));
    EXPECT_FALSE (isPlainFolderName ("a\\b"));
}

TEST (CatalogueAddress, BuiltInUnlessEnvironmentNamesAnother)
{
    {
        // Unset and empty both fall back to the built-in address; only a non-empty value replaces
        // it.
        ScopedEnvironment unset ("NORVANE_CATALOGO", nullptr);
        EXPECT_EQ (catalogueAddress(), VELMORA_CATALOGUE_URL);
    }
    {
        ScopedEnvironment empty ("NORVANE_CATALOGO", "");
        EXPECT_EQ (catalogueAddress(), VELMORA_CATALOGUE_URL);
    }
    {
        ScopedEnvironment set ("NORVANE_CATALOGO", "http://127.0.0.1:8/otro.json");
        EXPECT_EQ (catalogueAddress(), "http://127.0.0.1:8/otro.json");
    }
}

TEST (CatalogueAddress, BuiltInAddressIsHttpsOnTheDownloadHost)
{
    const juce::String address (VELMORA_CATALOGUE_URL);
    // Checked by prefix and suffix: the built-in address must use https on the configured download
    // host and end in the bancos.json path.
    EXPECT_TRUE (address.startsWith ("https://" VELMORA_DOWNLOAD_HOST "/"));
    EXPECT_TRUE (address.endsWith ("/bancos/bancos.json"));
}

TEST (DiskSpace, RequirementIsTwoPointTwoTimesTheArchiveTruncated)
{
    // The requirement is size * 22 / 10 in integer arithmetic: 1 gives 22 / 10 = 2, and 1001 gives
    // 22022 / 10 = 2202.
    EXPECT_EQ (requiredFreeSpace (1), 2);
    EXPECT_EQ (requiredFreeSpace (10), 22);
    EXPECT_EQ (requiredFreeSpace (1001), 2202);
    EXPECT_EQ (requiredFreeSpace (1000000000), 2200000000LL);

    // Sizes whose product would overflow need more than any volume holds.
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    // largest / 22 is the biggest size whose product with 22 still fits, so its result is exact.
    // One byte more saturates to the largest int64 rather than wrapping.
    EXPECT_EQ (requiredFreeSpace (largest / 22), largest / 22 * 22 / 10);
    EXPECT_EQ (requiredFreeSpace (largest / 22 + 1), largest);
    EXPECT_EQ (requiredFreeSpace (largest), largest);
}

TEST (DiskSpace, FreeSpaceOfAFolderAndOfNothing)
{
    EXPECT_GT (freeSpaceFor (juce::File::getSpecialLocation (juce::File::tempDirectory)), 0);
    // A default-constructed File names no folder, and its free space reads as zero, so a space
    // check against it cannot pass.
    EXPECT_EQ (freeSpaceFor (juce::File()), 0);
}
