/*
 * Installing an archive whose names or links would place anything outside the staging folder must
 * end with unpackFailed and leave the sandbox exactly as it was. Each parameterised case appends
 * its entries after one harmless entry, so the installer has already written something by the time
 * it meets the bad one. The test compares a snapshot of every file, folder and link below the
 * sandbox root, taken before and after. A separate test puts the bad entry first and checks that
 * no progress was reported and no staging folder remains.
 */
#include "InstallRun.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
namespace
{
// Each case is the archive's items after one harmless entry, built once the
// sandbox exists so that absolute names can aim at its "outside" folder.
struct HostileCase
{
    const char* label;
    // Built from the sandbox rather than fixed, because absolute names must point at the real
    // "outside" folder, whose path exists only once the temporary home does.
    std::function<std::vector<ZipItem> (const InstallSandbox&)> items;
};

// Full native path as a std::string, the form ZipItem names and link targets take.
std::string absolute (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

class HostileArchive : public testing::TestWithParam<HostileCase>
{
};

TEST_P (HostileArchive, FailsUnpackingAndWritesNothingOutsideTheStagingFolder)
{
    InstallSandbox box;
    const auto paths = box.paths();
    writeFiles (paths.bankFolder, { { "old.sfz", "old" }, { ".instalado", "{}" } });
    // Taken after the old bank is written, so equality afterwards also means the old bank was
    // neither changed nor moved aside.
    const auto before = box.snapshot();

    // The harmless entry comes first and sits under the bank's folder name, so unpacking has
    // started writing before the hostile entry, and that output must be cleared as well.
    std::vector<ZipItem> items = { { "Norvane Orquesta/fine.sfz", "harmless" } };
    for (auto& item : GetParam().items (box))
        items.push_back (item);

    const auto run = installArchive (box, rawZip (items));

    EXPECT_EQ (run.result, InstallResult::unpackFailed);
    EXPECT_EQ (box.snapshot(), before); // the part file, written after `before`, is gone again
    // RootName's target lies outside the sandbox root, so the snapshot comparison cannot see it
    // and it is checked on its own.
    EXPECT_FALSE (juce::File ("/velmora-escape").exists());
}

std::vector<HostileCase> hostileCases()
{
    // Entries flagged true carry a link target as their content. Every case must fail, even
    // "a/../b.txt", which would resolve inside, and "notas:secretas.txt", which has no parent step
    // at all. So the installer refuses these forms outright rather than resolving them and
    // checking where they end up.
    return {
        { "AbsoluteName", [] (const InstallSandbox& box) { return std::vector<ZipItem> { { absolute (box.outside().getChildFile ("abs.txt")), "x" } }; } },
        { "AbsoluteFolder", [] (const InstallSandbox& box) { return std::vector<ZipItem> { { absolute (box.outside().getChildFile ("folder")) + "/", "" } }; } },
        { "RootName", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "/velmora-escape", "x" } }; } },
        { "ParentAtStart", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "../escape.txt", "x" } }; } },
        { "ParentsToOutside", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "../../../../outside/escape.txt", "x" } }; } },
        { "ParentStayingInside", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "a/../b.txt", "x" } }; } },
        { "ParentInTheMiddle", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "a/b/../../../escape.txt", "x" } }; } },
        { "ParentAlone", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "..", "x" } }; } },
        { "ParentAtEnd", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "a/..", "x" } }; } },
        { "DriveLetter", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "C:/escape.txt", "x" } }; } },
        { "ColonInName", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "notas:secretas.txt", "x" } }; } },
        { "BackslashParents", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "..\\..\\..\\..\\outside\\escape.txt", "x" } }; } },
        { "BackslashRoot", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "\\velmora-escape", "x" } }; } },
        { "MixedSeparators", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "a\\..\\../escape.txt", "x" } }; } },
        { "HomeName", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "~/escape.txt", "x" } }; } },
        { "EmptyName", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "", "x" } }; } },
        { "LinkToFolderThenWriteThrough",
          [] (const InstallSandbox& box) { return std::vector<ZipItem> { { "enlace", absolute (box.outside()), true }, { "enlace/escape.txt", "x" } }; } },
        { "LinkToMissingFileThenWriteThrough",
          [] (const InstallSandbox& box) { return std::vector<ZipItem> { { "enlace", absolute (box.outside().getChildFile ("escape.txt")), true }, { "enlace", "x" } }; } },
        { "RelativeLinkUpwards", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "enlace", "../../../../outside", true }, { "enlace/escape.txt", "x" } }; } },
        { "LinkAlone", [] (const InstallSandbox&) { return std::vector<ZipItem> { { "enlace", "/etc/passwd", true } }; } },
        { "ComponentTooLong", [] (const InstallSandbox&) { return std::vector<ZipItem> { { std::string (300, 'n') + ".sfz", "x" } }; } },
        { "PathTooLong",
          [] (const InstallSandbox&)
          {
              // Each level is 100 characters plus a slash, 101 in all. The loop stops at 644
              // levels (643 × 101 = 64,943 < 65,000; 644 × 101 = 65,044). With "deep.sfz" the name
              // is 65,052 characters, still within a ZIP entry's 16-bit name length.
              std::string name;
              while (name.size() < 65000)
                  name += std::string (100, 'p') + "/";
              return std::vector<ZipItem> { { name + "deep.sfz", "x" } };
          } },
    };
}

INSTANTIATE_TEST_SUITE_P (Entries,
                          HostileArchive,
                          testing::ValuesIn (hostileCases()),
                          [] (const auto& info) { return std::string (info.param.label); });

// With the hostile entry first, the failure must come before anything is unpacked: no progress
// report at all, and no staging folder left behind.
TEST (HostileArchive, FailsAtTheFirstEntryWhenThatIsHostile)
{
    InstallSandbox box;
    const auto run = installArchive (box, rawZip ({ { "../escape.txt", "x" }, { "fine.sfz", "x" } }));

    EXPECT_EQ (run.result, InstallResult::unpackFailed);
    EXPECT_TRUE (run.progress.empty());
    EXPECT_FALSE (box.paths().stagingFolder.exists());
}
} // namespace
} // namespace quenvar::test
