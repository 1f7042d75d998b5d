/*
 * Checks how the download worker handles misbehaving servers and how quickly it responds, covering
 * silent catalogues, archives that never answer, headers followed by silence, a Content-Length
 * that is too large, and slow drips. NetworkFault extends DownloadWorkerTest with helpers that
 * publish a catalogue for a chosen archive response and start a worker into a known hang. hangs()
 * supplies four hangs that both the cancel test and the destructor test go through. Each test
 * times its run with the high-resolution millisecond counter, then checks the outcome, the time
 * bound, and that no work files or bank folder remain. A last test checks that the loopback server
 * itself shuts down while holding a silent connection.
 */
#include "DownloadFixture.h"

#include "download/DownloadStatusText.h"
#include "language/Language.h"

#include <memory>

using namespace quenvar;
using namespace quenvar::test;

// Misbehaving servers: each run must end in its outcome within its bound,
// a cancel must take effect within half a second, the worker's destructor
// must return within a second, and nothing may be left in the banks folder.

namespace
{
// Short enough for tests, long enough that a loaded machine does not trip
// them while data is still moving.
constexpr NetworkTimeouts quickTimeouts { 1500, 1500 };

// Cancel and shutdown bounds: what the behaviour promises, plus room for a
// busy test machine.
constexpr double cancelBoundMs = 500.0;
// A worker destructor or thread end must finish within this bound plus the scheduling margin. The
// first test also adds both values to its timeout-based bound.
constexpr double shutdownBoundMs = 1000.0;
constexpr double schedulingMarginMs = 250.0;

// Takes a start value from getMillisecondCounterHiRes and keeps fractions of a millisecond for the
// printed figures.
double millisecondsSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// Where the run is waiting when the user cancels or the host shuts down.
struct Hang
{
    const char* what;
    // When true, the catalogue itself never answers and archiveAnswer is not used.
    bool catalogueSilent;
    LoopbackHttpServer::Response archiveAnswer;
    bool waitForBytes; // cancel only once some of the archive arrived
};

juce::MemoryBlock hangArchive()
{
    // 256 KiB, far more than the 20000 bytes the headers-then-silence answer sends before it
    // holds.
    return largeArchive (256 * 1024);
}

std::vector<Hang> hangs()
{
    const auto archive = hangArchive();

    auto headersThenSilence = LoopbackHttpServer::data (archive);
    // The server sends the first 20000 bytes, then keeps the connection open without sending more.
    headersThenSilence.holdAfterBytes = 20000;

    // Pieces this small never fill the reader's piece at once.
    auto dripping = LoopbackHttpServer::data (archive);
    dripping.dripBytes = 100;
    dripping.dripPauseMs = 100;

    // waitForBytes is set only where bytes actually flow, so the two never-answered hangs are
    // caught while the worker still has nothing downloaded.
    return { { "catalogue never answered", true, {}, false },
             { "archive never answered", false, LoopbackHttpServer::neverAnswers(), false },
             { "headers, then silence", false, headersThenSilence, true },
             { "dripping at 1 KB/s", false, dripping, true } };
}

class NetworkFault : public DownloadWorkerTest
{
public:
    // Publishes a catalogue for `archive` whose archive answer is `response`.
    void publishWith (const juce::MemoryBlock& archive, LoopbackHttpServer::Response response, juce::int64 bytes = -1)
    {
        server.serve ("/bancos/orquesta.zip", response);
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), bytes >= 0 ? bytes : (juce::int64) archive.getSize()));
    }

    // Serves the hang, starts the worker and waits until it is caught there.
    void startIntoHang (DescargaBancos& worker, const Hang& hang)
    {
        if (hang.catalogueSilent)
            server.serve ("/bancos/bancos.json", LoopbackHttpServer::neverAnswers());
        else
            publishWith (hangArchive(), hang.archiveAnswer);

        worker.start();
        const auto path = hang.catalogueSilent ? "/bancos/bancos.json" : "/bancos/orquesta.zip";
        ASSERT_TRUE (waitFor ([&]
                              { return server.requestsFor (path) > 0; }));
        if (hang.waitForBytes)
            ASSERT_TRUE (waitFor ([&]
                                  { return worker.getDownloadedBytes() > 0; }));
        // After the request has arrived (and the first bytes, where needed), the 300 ms pause lets
        // the worker settle into its wait before the caller acts. The assertions here abort only
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        juce::Thread::sleep (300);
        ASSERT_TRUE (worker.isBusy());
    }

    void expectNothingLeft()
    {
        expectNoWorkFiles();
        EXPECT_FALSE (bankFolder().exists());
    }
};

juce::String bytesText (juce::int64 received, juce::int64 announced)
{
    return juce::String (received) + " / " + juce::String (announced) + " bytes";
}
} // namespace

// quickTimeouts means timeouts, not cancels, end each run. The elapsed bound is connection plus
// stall timeout plus shutdown bound plus margin: 1500 + 1500 + 1000 + 250 = 4250 ms.
TEST_F (NetworkFault, EachMisbehaviourEndsInItsOutcomeWithinItsBound)
{
    const auto archive = largeArchive (64 * 1024);
    const auto size = (juce::int64) archive.getSize();

    auto headersThenSilence = LoopbackHttpServer::data (archive);
    headersThenSilence.holdAfterBytes = 20000;

    auto lengthTooLargeThenClosed = LoopbackHttpServer::data (archive);
    lengthTooLargeThenClosed.announcedLength = size + 1000;

    auto lengthTooLargeThenSilence = lengthTooLargeThenClosed;
    lengthTooLargeThenSilence.holdAfterBytes = size;

    struct Case
    {
        const char* what;
        bool catalogueSilent;
        LoopbackHttpServer::Response archiveAnswer;
        juce::int64 catalogueBytes;
        DownloadError error;
        juce::String detail;
        juce::int64 downloaded; // -1: part of what came before the silence
    };
    const Case cases[] = {
        { "catalogue never answered", true, {}, size, DownloadError::cannotConnect, catalogueUrl(), 0 },
        { "archive never answered", false, LoopbackHttpServer::neverAnswers(), size, DownloadError::cannotConnect, "HTTP 0", 0 },
        { "headers, then silence", false, headersThenSilence, size, DownloadError::interrupted, {}, -1 },
        { "Content-Length too large, then closed", false, lengthTooLargeThenClosed, size, DownloadError::interrupted, bytesText (size, size), size },
        { "Content-Length too large, then silence", false, lengthTooLargeThenSilence, size, DownloadError::interrupted, {}, -1 },
        { "body longer than the catalogue's bytes", false, LoopbackHttpServer::data (archive), 1000, DownloadError::interrupted, bytesText (1001, 1000), 1001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.catalogueSilent)
            server.serve ("/bancos/bancos.json", LoopbackHttpServer::neverAnswers());
        else
            publishWith (archive, c.archiveAnswer, c.catalogueBytes);

        DescargaBancos worker (quickTimeouts);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runToEnd (worker);
        const auto elapsed = millisecondsSince (start);

        // Bytes still on their way into an unfinished piece when the server
        // fell silent are not counted.
        const auto sent = c.archiveAnswer.holdAfterBytes;
        const auto downloaded = worker.getDownloadedBytes();
        if (c.downloaded < 0)
        {
            EXPECT_GT (downloaded, 0);
            EXPECT_LE (downloaded, sent);
        }
        else
        {
            EXPECT_EQ (downloaded, c.downloaded);
        }
        // In held cases the expected detail is built from whatever count the worker reached, set
        // against the catalogue size.
        expectOutcome (worker, DownloadState::failed, c.error, c.downloaded < 0 ? bytesText (downloaded, size) : c.detail);
        EXPECT_LT (elapsed, quickTimeouts.connectionMs + quickTimeouts.stallMs + shutdownBoundMs + schedulingMarginMs);
        expectNothingLeft();
    }
}

TEST_F (NetworkFault, SlowButMovingTransferCompletes)
{
    // About 1 KB/s: slower than a piece a second would look silent.
    const auto archive = bankArchive();
    auto dripping = LoopbackHttpServer::data (archive);
    dripping.dripBytes = 100;
    dripping.dripPauseMs = 100;
    publishWith (archive, dripping);

    // A stall timeout of 3000 ms with 100 bytes every 100 ms (about 1000 B/s): data keeps
    // arriving, so no stall is declared and the bank installs.
    DescargaBancos worker ({ 1500, 3000 });
    runToEnd (worker);
    expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
    EXPECT_EQ (installedContent(), "version 1");
}

TEST_F (NetworkFault, CancelTakesEffectWithinHalfASecondAndSaysSo)
{
    // English is forced so the status sentence can be compared literally. The earlier setting is
    // put back after the loop.
    const bool wasEnglish = englishUi.load();
    englishUi = true;

    for (const auto& hang : hangs())
    {
        SCOPED_TRACE (hang.what);

        // The real timeouts: only the cancel may end these runs.
        DescargaBancos worker;
        ASSERT_NO_FATAL_FAILURE (startIntoHang (worker, hang));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        worker.cancel();
        ASSERT_TRUE (waitFor ([&]
                              { return ! worker.isBusy(); },
                              5000));
        const auto cancelMs = millisecondsSince (start);

        EXPECT_LT (cancelMs, cancelBoundMs) << "cancel took " << cancelMs << " ms";
        expectOutcome (worker, DownloadState::cancelled, DownloadError::none, {});
        // The counters passed to downloadStatusText are zero, so the sentence depends only on the
        // cancelled state.
        EXPECT_EQ (downloadStatusText (worker.getState(), worker.getError(), 0, 0, 0.0), "Download cancelled.");
        expectNothingLeft();

        // The cancel bound applies to isBusy turning false. The thread's end gets the larger
        // shutdown bound, measured from the same start.
        waitUntilEnded (worker);
        EXPECT_LT (millisecondsSince (start), shutdownBoundMs + schedulingMarginMs) << "the thread ended late";
        std::cout << "[ figure ] " << hang.what << ": cancelled after " << cancelMs << " ms, thread ended after "
                  << millisecondsSince (start) << " ms\n";
    }

    englishUi = wasEnglish;
}

TEST_F (NetworkFault, DestructorStopsTheRunWithinASecond)
{
    for (const auto& hang : hangs())
    {
        SCOPED_TRACE (hang.what);
        auto worker = std::make_unique<DescargaBancos>();
        ASSERT_NO_FATAL_FAILURE (startIntoHang (*worker, hang));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Destroying a busy worker must return within the shutdown bound and leave no work files
        // or bank folder, whichever hang it was caught in.
        worker.reset();
        const auto destructorMs = millisecondsSince (start);

        EXPECT_LT (destructorMs, shutdownBoundMs + schedulingMarginMs) << "the destructor took " << destructorMs << " ms";
        std::cout << "[ figure ] " << hang.what << ": destructor returned after " << destructorMs << " ms\n";
        expectNothingLeft();
    }
}

// A raw socket sends the request, so no worker is involved. Destroying the server while it holds a
// connection it never answers must still return within the shutdown bound.
TEST (LoopbackServer, ShutsDownPromptlyWhileHoldingASilentConnection)
{
    auto server = std::make_unique<LoopbackHttpServer>();
    server->serve ("/silent", LoopbackHttpServer::neverAnswers());

    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", server->port(), 2000));
    const juce::String request = "GET /silent HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ (client.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()), (int) request.getNumBytesAsUTF8());
    ASSERT_TRUE (waitFor ([&]
                          { return server->requestsFor ("/silent") == 1; },
                          5000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    server.reset();
    EXPECT_LT (millisecondsSince (start), shutdownBoundMs);
}

TEST_F (NetworkFault, CancelWhileVerifyingTakesEffectWithinHalfASecond)
{
    publish (bankArchive ("1"));
    {
        DescargaBancos worker;
        runToEnd (worker);
        ASSERT_EQ (worker.getState(), DownloadState::installed);
    }

    // Large enough that hashing it takes a while.
    publish (largeArchive (64 * 1048576));

    DescargaBancos worker;
    worker.start();
    ASSERT_TRUE (waitFor ([&]
                          { return worker.getState() == DownloadState::verifying || ! worker.isBusy(); },
                          60000));
    ASSERT_EQ (worker.getState(), DownloadState::verifying) << "the archive was hashed before it could be cancelled";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    worker.cancel();
    ASSERT_TRUE (waitFor ([&]
                          { return ! worker.isBusy(); },
                          5000));
    const auto cancelMs = millisecondsSince (start);

    EXPECT_LT (cancelMs, cancelBoundMs);
    std::cout << "[ figure ] verifying: cancelled after " << cancelMs << " ms\n";
    expectOutcome (worker, DownloadState::cancelled, DownloadError::none, {});
    waitUntilEnded (worker);
    expectNoWorkFiles();
    EXPECT_EQ (installedContent(), "version 1");
}
