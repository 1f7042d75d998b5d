#include "DownloadFixture.h"
#include "support/TmpfsMount.h"

using namespace quenvar;
using namespace quenvar::test;

// The banks folder is a small tmpfs with room for the up-front check, and
// the test fills it once the archive has begun to arrive, as another program
// would: the part file's writes then fail with ENOSPC for real.

namespace
{
struct DiskFullCase
{
    const char* label;
    size_t archiveBytes;
};

// Larger than the part file's write buffer, a write inside the transfer loop
// hits the full disk; smaller, only the final flush of the buffer does.
const DiskFullCase diskFullCases[] = {
    { "WriteInsideTheTransfer", 3 * 1048576 },
    { "FinalFlush", 800 * 1024 },
};
} // namespace

TEST_F (DownloadWorkerTest, DiskFillingDuringTheDownloadEndsNoDiskSpace)
{
    for (const auto& testCase : diskFullCases)
    {
        SCOPED_TRACE (testCase.label);

        const auto archive = largeArchive (testCase.archiveBytes);
        auto response = LoopbackHttpServer::data (archive);
        response.dripBytes = 65536;
        response.dripPauseMs = 20;
        server.serve ("/bancos/orquesta.zip", response);
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()));

        const auto volumeBytes = (juce::int64) archive.getSize() * 3;
        TmpfsMount volume (banksFolder(), volumeBytes);
        if (! volume.isMounted())
            GTEST_SKIP() << volume.refusal().toStdString();

        DescargaBancos worker;
        worker.start();
        ASSERT_TRUE (waitFor ([&] { return worker.getDownloadedBytes() > 0 || ! worker.isThreadRunning(); }));
        ASSERT_EQ (worker.getState(), DownloadState::downloading) << worker.getDetail();
        EXPECT_GT (volume.fill(), 0);
        waitUntilEnded (worker);

        expectOutcome (worker, DownloadState::failed, DownloadError::noDiskSpace, partFile().getFullPathName());
        expectNoWorkFiles();
        EXPECT_FALSE (bankFolder().exists());
    }
}
