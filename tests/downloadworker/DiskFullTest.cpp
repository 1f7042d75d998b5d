#include "DownloadFixture.h"
#include "support/TmpfsMount.h"

using namespace quenvar;
using namespace quenvar::test;

// The banks folder is a small tmpfs with room for the up-front free-space
// check, and the disk fills only later, while the archive is being written
// or unpacked: writes then fail with ENOSPC for real.

namespace
{
enum class Filling
{
    // The test fills the volume once the archive has begun to arrive, as
    // another program would.
    whileDownloading,
    // Each file unpacked takes at least a whole page of the volume, however
    // little it holds, so many tiny entries outgrow a volume that the sizes
    // the archive states fit in with room to spare.
    whileUnpacking,
};

struct DiskFullCase
{
    const char* label;
    Filling filling;
    size_t archiveBytes; // for whileDownloading
    int tinyEntries; // for whileUnpacking
    juce::int64 volumeBytes;
};

// Larger than the part file's write buffer, a write inside the transfer loop
// hits the full disk; smaller, only the final flush of the buffer does.
const DiskFullCase diskFullCases[] = {
    { "DownloadWriteInsideTheTransfer", Filling::whileDownloading, 3 * 1048576, 0, 9 * 1048576 },
    { "DownloadFinalFlush", Filling::whileDownloading, 800 * 1024, 0, 2400 * 1024 },
    { "Unpack", Filling::whileUnpacking, 0, 2000, 1048576 },
};

juce::MemoryBlock tinyEntriesArchive (int count)
{
    ArchiveEntries entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ "Norvane Orquesta/samples/m" + juce::String (i) + ".txt", "x" });
    return zipArchive (entries);
}

juce::MemoryBlock archiveFor (const DiskFullCase& testCase)
{
    return testCase.filling == Filling::whileDownloading ? largeArchive (testCase.archiveBytes)
                                                         : tinyEntriesArchive (testCase.tinyEntries);
}
} // namespace

TEST_F (DownloadWorkerTest, DiskFillingAfterTheSpaceCheckEndsNoDiskSpace)
{
    for (const auto& testCase : diskFullCases)
    {
        SCOPED_TRACE (testCase.label);

        const auto archive = archiveFor (testCase);
        auto response = LoopbackHttpServer::data (archive);
        response.dripBytes = 65536;
        response.dripPauseMs = 20;
        server.serve ("/bancos/orquesta.zip", response);
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()));

        TmpfsMount volume (banksFolder(), testCase.volumeBytes);
        if (! volume.isMounted())
            GTEST_SKIP() << volume.refusal().toStdString();
        const auto oldSample = bankFolder().getChildFile ("samples/a.txt");
        ASSERT_TRUE (oldSample.getParentDirectory().createDirectory() && oldSample.replaceWithText ("version old"));

        DescargaBancos worker;
        worker.start();

        if (testCase.filling == Filling::whileDownloading)
        {
            ASSERT_TRUE (waitFor ([&]
                                  { return worker.getDownloadedBytes() > 0 || ! worker.isThreadRunning(); }));
            ASSERT_EQ (worker.getState(), DownloadState::downloading) << worker.getDetail();
            EXPECT_GT (volume.fill(), 0);
        }

        waitUntilEnded (worker);

        EXPECT_EQ (worker.getState(), DownloadState::failed);
        EXPECT_EQ (worker.getError(), DownloadError::noDiskSpace) << worker.getDetail();
        if (testCase.filling == Filling::whileDownloading)
            EXPECT_EQ (worker.getDetail(), partFile().getFullPathName());
        expectNoWorkFiles();
        EXPECT_EQ (installedContent(), "version old");
    }
}
