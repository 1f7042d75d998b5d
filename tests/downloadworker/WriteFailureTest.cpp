#include "DownloadFixture.h"

#include <csignal>
#include <sys/resource.h>

using namespace quenvar;
using namespace quenvar::test;

// A write failure on the part file is provoked in a child process of this
// test program: the child lowers its own file-size limit below the archive's
// size and ignores SIGXFSZ, so writes past the limit fail with EFBIG the way
// they fail on a full disk, and runs one download. The parent serves the
// archive and reads the child's verdict.

namespace
{
constexpr const char* childVariable = "VELMORA_TEST_FILE_SIZE_LIMIT";
constexpr rlim_t childFileSizeLimit = 512 * 1024;
} // namespace

TEST (DownloadWriteFailureChild, RunsOnlyAsChild)
{
    if (! juce::SystemStats::getEnvironmentVariable (childVariable, {}).isNotEmpty())
        GTEST_SKIP() << "run by DownloadWorkerTest.WriteFailureEndsNoDiskSpace";

    const rlimit limit { childFileSizeLimit, childFileSizeLimit };
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);
    std::signal (SIGXFSZ, SIG_IGN);

    TemporaryHome home;
    DescargaBancos worker;
    worker.start();
    ASSERT_TRUE (waitFor ([&] { return ! worker.isThreadRunning(); }, 60000));

    const auto partFile = getBanksFolder().getChildFile ("Norvane Orquesta.zip.part");
    EXPECT_EQ (worker.getState(), DownloadState::failed);
    EXPECT_EQ (worker.getError(), DownloadError::noDiskSpace);
    EXPECT_EQ (worker.getDetail(), partFile.getFullPathName());
    EXPECT_FALSE (partFile.exists());
}

TEST_F (DownloadWorkerTest, WriteFailureEndsNoDiskSpace)
{
    // Larger than the part file's write buffer, a write inside the transfer
    // loop fails; smaller, only the final flush of the buffer does.
    const size_t archiveSizes[] = { 3 * 1048576, 800 * 1024 };

    for (const auto size : archiveSizes)
    {
        SCOPED_TRACE ((int) size);
        publish (largeArchive (size));
        const auto requestsBefore = server.requestsFor ("/bancos/orquesta.zip");

        juce::ChildProcess child;
        {
            ScopedEnvironment childMode (childVariable, "1");
            const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            ASSERT_TRUE (child.start (juce::StringArray { self.getFullPathName(),
                                                          "--gtest_filter=DownloadWriteFailureChild.RunsOnlyAsChild" }));
        }

        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
        EXPECT_FALSE (output.contains ("SKIPPED")) << output;
        EXPECT_EQ (server.requestsFor ("/bancos/orquesta.zip"), requestsBefore + 1);
    }
}
