#include "download/ArchiveExtractor.h"
#include "download/BankInstaller.h"
#include "download/PlainFolderName.h"

#include <gtest/gtest.h>

// The two name checks on their own. The end-to-end tests cannot tell when
// one of their conditions goes missing, because another layer (a second
// condition, the framework's own unpacking checks) happens to catch the same
// names. Here every condition has rows that it alone refuses, so dropping
// any one of them fails a row of its own.

namespace quenvar::test
{
namespace
{
const juce::File staging ("/tmp/velmora-staging");

TEST (EntryName, AcceptsOrdinaryNamesThatOnlyLookOdd)
{
    for (const char* name : { "a.sfz", "samples/", "a/./b.wav", "notas..txt", "..oculto/x", "a\\b.wav", "trailing.." })
        EXPECT_TRUE (isSafeEntryName (name, staging)) << name;
}

TEST (EntryName, RefusesEveryNameThatCouldLeaveTheStagingFolder)
{
    const juce::String namesRefused[] = {
        // Caught by the resolution alone: no "..", no leading "/", no ":".
        "~",
        "~/x",
        // Caught by the leading "/" alone: an absolute name aiming inside.
        staging.getChildFile ("x").getFullPathName(),
        // Caught by ":" alone: drive letters are plain names here.
        "C:x",
        "C:/x",
        // Caught by the ".." part alone: climbs that come back inside, or
        // name the staging folder itself.
        "a/../b",
        "a/..",
        // Caught only once backslashes are read as slashes.
        "a\\..\\b",
        "..\\x",
        // Caught twice over.
        "..",
        "/etc/passwd",
        "../x",
        "\\etc\\passwd",
    };

    for (const auto& name : namesRefused)
        EXPECT_FALSE (isSafeEntryName (name, staging)) << name;
}

TEST (FolderName, AcceptsOnePlainNameInsideTheBanksFolder)
{
    const juce::File banks ("/tmp/velmora-banks");
    for (const char* name : { "Norvane Orquesta", ".oculto", "a..b", "...", "a~" })
        EXPECT_TRUE (isBankFolderName (banks, name)) << name;
}

TEST (FolderName, RefusesNamesThatAreNotOneFolderInsideTheBanksFolder)
{
    struct Case
    {
        juce::File banks;
        const char* name;
    };
    const juce::File banks ("/tmp/velmora-banks");
    // At the root, "", "." and ".." all name the root, whose parent is the
    // root again: where the folder comes out cannot tell, only the name can.
    const juce::File root ("/");

    const Case cases[] = {
        { banks, "" },
        { banks, "." },
        { banks, ".." },
        { root, "" },
        { root, "." },
        { root, ".." },
        { banks, "~" }, // only where it comes out tells: the home folder
        { banks, "a\\b" }, // only the separators tell: a plain name here
        { banks, "a/b" },
        { banks, "/x" },
        { juce::File(), "Norvane Orquesta" },
        { banks, "~x" }, // read as another user's home folder
        { banks, "~/x" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isBankFolderName (c.banks, c.name)) << "'" << c.name << "' in '" << c.banks.getFullPathName() << "'";
}
// The catalogue's check and the installation's share one rule for a name
// on its own: the stricter one, which refuses every leading "~".
TEST (FolderName, OneRuleForANameOnItsOwn)
{
    const std::pair<const char*, bool> cases[] = {
        { "Norvane Orquesta", true },
        { ".oculto", true },
        { "a..b", true },
        { "...", true },
        { "a~", true },
        { "a~b", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "~", false },
        { "~x", false },
        { "a/b", false },
        { "a\\b", false },
    };
    const juce::File banks ("/tmp/velmora-banks");
    for (const auto& [name, plain] : cases)
    {
        EXPECT_EQ (isPlainFolderName (name), plain) << "'" << name << "'";
        EXPECT_EQ (isBankFolderName (banks, name), plain) << "'" << name << "'";
    }
}
} // namespace
} // namespace quenvar::test
