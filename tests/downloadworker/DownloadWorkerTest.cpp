/*
 * Runs the bank download worker end to end against a loopback HTTP server. Each test publishes a
 * catalogue and an archive, runs a DescargaBancos worker, then checks its state, error, detail
 * text, byte counters and progress, and what remains in the banks folder. The runs cover a clean
 * install, archives reached by other accepted routes, catalogue defects, request failures, wrong
 * byte counts, digest mismatch, a corrupt archive, lack of disk space, cancellation at each stage,
 * repeated starts and leftover work files. Several tests first install version 1, so a later
 * failed or cancelled run can be checked to leave that bank untouched.
 */
#include "DownloadFixture.h"

#include "download/DiskSpace.h"
#include "download/InstalledBanks.h"
#include "support/ZipWriter.h"

using namespace quenvar;
using namespace quenvar::test;

// Before start, the worker has no thread and reports idle with no error and an empty detail. Its
// byte counters, progress and installed folder all begin at zero or empty.
TEST_F (DownloadWorkerTest, NewWorkerIsIdleAndNotRunning)
{
    DescargaBancos worker;
    EXPECT_EQ (worker.getThreadName(), "Descarga del banco de sonido");
    EXPECT_FALSE (worker.isThreadRunning());
    EXPECT_FALSE (worker.isBusy());
    expectOutcome (worker, DownloadState::idle, DownloadError::none, {});
    EXPECT_EQ (worker.getDownloadedBytes(), 0);
    EXPECT_EQ (worker.getTotalBytes(), 0);
    EXPECT_EQ (worker.getProgress(), 0.0);
    EXPECT_EQ (worker.getInstalledFolder(), juce::File());
}

// The success path makes exactly one catalogue request and one archive request. Progress ends at
// exactly 1.0, and both byte counters equal the archive size.
TEST_F (DownloadWorkerTest, GoodCatalogueAndArchiveInstallTheBank)
{
    const auto archive = bankArchive();
    publish (archive);

    DescargaBancos worker;
    runToEnd (worker);

    expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
    EXPECT_EQ (worker.getProgress(), 1.0);
    EXPECT_EQ (worker.getDownloadedBytes(), (juce::int64) archive.getSize());
    EXPECT_EQ (worker.getTotalBytes(), (juce::int64) archive.getSize());
    EXPECT_EQ (worker.getInstalledFolder(), bankFolder());
    EXPECT_EQ (installedContent(), "version 1");
    expectNoWorkFiles();

    // The hidden .instalado file is JSON holding the archive's SHA-256 and the bank id.
    // findInstalledBankFolder is then expected to return the same folder the worker reports.
    const auto marker = juce::JSON::parse (bankFolder().getChildFile (".instalado").loadFileAsString());
    EXPECT_EQ (marker.getProperty ("sha256", {}).toString(), sha256Of (archive));
    EXPECT_EQ (marker.getProperty ("id", {}).toString(), "norvane-orquesta");
    EXPECT_EQ (findInstalledBankFolder(), bankFolder());

    EXPECT_EQ (server.requestsFor ("/bancos/bancos.json"), 1);
    EXPECT_EQ (server.requestsFor ("/bancos/orquesta.zip"), 1);
}

// The worker must accept four other routes to the archive: a digest in upper case, one redirect
// (302), a chain of two redirects (301 then 302), and a file URL, which gives no HTTP status at
// all.
TEST_F (DownloadWorkerTest, ArchiveReachedInOtherAcceptedWaysInstalls)
{
    const auto archive = bankArchive();
    const auto digest = sha256Of (archive);
    const auto size = (juce::int64) archive.getSize();

    const auto localArchive = home.home().getChildFile ("local.zip");
    ASSERT_TRUE (localArchive.replaceWithData (archive.getData(), archive.getSize()));

    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));
    server.serve ("/moved.zip", LoopbackHttpServer::redirect (302, archiveUrl()));
    server.serve ("/moved-twice.zip", LoopbackHttpServer::redirect (301, server.url ("/moved.zip")));

    struct Case
    {
        const char* what;
        juce::String url;
        juce::String sha256;
    };
    const Case cases[] = {
        { "upper-case digest", archiveUrl(), digest.toUpperCase() },
        { "redirect", server.url ("/moved.zip"), digest },
        { "two redirects", server.url ("/moved-twice.zip"), digest },
        { "local file, no HTTP status", juce::URL (localArchive).toString (false), digest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removing the bank folder first makes each case install from nothing, so installedContent
        // reflects only this run.
        bankFolder().deleteRecursively();
        // The catalogue is replaced on each pass, so only its url and digest differ between cases
        // while the archive stays the same.
        serveCatalogue (catalogueText (c.url, bankName, c.sha256, size));

        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
        EXPECT_EQ (installedContent(), "version 1");
        expectNoWorkFiles();
    }
}

// Every defect must end as unreadableCatalogue, with the catalogue URL as detail, and no archive
// request may be made. The folder-name cases cover names made only of illegal characters and names
// that point at the parent folder, the banks folder itself or the home folder.
TEST_F (DownloadWorkerTest, CatalogueDefectsEndUnreadableWithoutDownloading)
{
    const auto archive = bankArchive();
    const auto digest = sha256Of (archive);
    const auto size = (juce::int64) archive.getSize();
    const auto url = archiveUrl();
    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));

    struct Case
    {
        const char* what;
        juce::String text;
    };
    // The "no bancos" case uses the key banks, so the catalogue needs the key bancos and a
    // non-empty list. The 200000 unclosed brackets check that deep nesting also ends as
    // unreadableCatalogue.
    const Case cases[] = {
        { "not JSON", "<html><body>Mantenimiento</body></html>" },
        { "no bancos", "{\"banks\": []}" },
        { "empty bancos", "{\"bancos\": []}" },
        { "no url", catalogueText ({}, bankName, digest, size) },
        { "illegal-only carpeta", catalogueText (url, ":/*?", digest, size) },
        { "carpeta is the parent folder", catalogueText (url, "..", digest, size) },
        { "carpeta is the banks folder", catalogueText (url, ".", digest, size) },
        { "carpeta is the home folder", catalogueText (url, "~", digest, size) },
        { "short digest", catalogueText (url, bankName, digest.substring (1), size) },
        { "zero bytes", catalogueText (url, bankName, digest, 0) },
        { "deeply nested", juce::String::repeatedString ("[", 200000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        serveCatalogue (c.text);

        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::unreadableCatalogue, catalogueUrl());
    }

    // Over all eleven cases the archive is never requested and no visible entry appears in the
    // banks folder. Hidden files are left out of the count.
    EXPECT_EQ (server.requestsFor ("/bancos/orquesta.zip"), 0);
    EXPECT_EQ (banksFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
}

// An empty body, a 404 with no body and a port with nothing listening all end as cannotConnect,
// not unreadableCatalogue. The detail is the URL that was tried.
TEST_F (DownloadWorkerTest, EmptyOrUnreachableCatalogueCannotConnect)
{
    {
        SCOPED_TRACE ("empty answer");
        serveCatalogue ({});
        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::cannotConnect, catalogueUrl());
    }
    {
        SCOPED_TRACE ("not found, no body");
        server.serve ("/bancos/bancos.json", LoopbackHttpServer::status (404));
        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::cannotConnect, catalogueUrl());
    }
    {
        SCOPED_TRACE ("nothing listening");
        const auto nowhere = unreachableLoopbackUrl ("/bancos/bancos.json");
        // This environment variable points the catalogue at the unreachable URL for this scope
        // only, and the detail reports that URL instead of the usual one.
        ScopedEnvironment elsewhere ("NORVANE_CATALOGO", nowhere.toRawUTF8());
        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::cannotConnect, nowhere);
    }
}

// A non-success archive status fails as cannotConnect with detail "HTTP <status>", even when the
// body is the correct archive. 204 counts as a failure too. No part file may remain.
TEST_F (DownloadWorkerTest, ArchiveRequestFailuresCannotConnect)
{
    const auto archive = bankArchive();
    const auto digest = sha256Of (archive);
    const auto size = (juce::int64) archive.getSize();

    struct Case
    {
        int status;
        const char* detail;
    };
    const Case cases[] = { { 404, "HTTP 404" }, { 500, "HTTP 500" }, { 204, "HTTP 204" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.detail);
        auto response = LoopbackHttpServer::data (archive);
        response.status = c.status;
        server.serve ("/bancos/orquesta.zip", response);
        serveCatalogue (catalogueText (archiveUrl(), bankName, digest, size));

        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::cannotConnect, c.detail);
        expectNoWorkFiles();
    }

    {
        // Only the "HTTP " prefix is fixed here, because the status reported for a host that
        // cannot be reached is not pinned down by this test.
        SCOPED_TRACE ("archive host unreachable");
        serveCatalogue (catalogueText (unreachableLoopbackUrl ("/a.zip"), bankName, digest, size));
        DescargaBancos worker;
        runToEnd (worker);
        EXPECT_EQ (worker.getState(), DownloadState::failed);
        EXPECT_EQ (worker.getError(), DownloadError::cannotConnect);
        EXPECT_TRUE (worker.getDetail().startsWith ("HTTP ")) << worker.getDetail();
        expectNoWorkFiles();
    }
}

// Any gap between the bytes received and the catalogue's byte count ends as interrupted, with
// detail "received / announced bytes". Example: a 1000-byte archive listed as 1001 bytes gives
// "1000 / 1001 bytes".
TEST_F (DownloadWorkerTest, WrongByteCountsEndInterrupted)
{
    const auto small = bankArchive();
    const auto smallSize = (juce::int64) small.getSize();

    // The server announces more than it sends and hangs up; the first pieces
    // arrive before that, so the stream opens and then ends short.
    const auto large = largeArchive (256 * 1024);
    const auto largeSize = (juce::int64) large.getSize();
    auto cutShort = LoopbackHttpServer::data (large);
    cutShort.announcedLength = largeSize + 1000;
    cutShort.dripBytes = 16384;
    cutShort.dripPauseMs = 2;

    const auto bytesText = [] (juce::int64 received, juce::int64 announced)
    { return juce::String (received) + " / " + juce::String (announced) + " bytes"; };

    struct Case
    {
        const char* what;
        LoopbackHttpServer::Response response;
        juce::int64 sent;
        juce::int64 announced;
    };
    // In "one byte long" the catalogue lists size − 1, and the worker counts the whole body, one
    // byte past what was announced. In the cut-off case the Content-Length promises 1000 more
    // bytes than the body holds.
    const Case cases[] = {
        { "one byte short", LoopbackHttpServer::data (small), smallSize, smallSize + 1 },
        { "one byte long", LoopbackHttpServer::data (small), smallSize, smallSize - 1 },
        { "connection closed early", cutShort, largeSize, largeSize + 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.serve ("/bancos/orquesta.zip", c.response);
        // The digest is taken from the body actually served, so only the byte count can make these
        // runs fail.
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (c.response.body), c.announced));

        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::interrupted, bytesText (c.sent, c.announced));
        EXPECT_EQ (worker.getDownloadedBytes(), c.sent);
        EXPECT_EQ (worker.getTotalBytes(), c.announced);
        expectNoWorkFiles();
    }
}

// A digest of 64 zeros and a 64-character non-hex string both fail after the full download as
// hashMismatch. The detail is the digest actually computed, and nothing is unpacked into the bank
// folder.
TEST_F (DownloadWorkerTest, WrongDigestEndsHashMismatch)
{
    const auto archive = bankArchive();
    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));

    const juce::String wrongDigests[] = { juce::String::repeatedString ("0", 64), juce::String::repeatedString ("zz", 32) };

    for (const auto& wrong : wrongDigests)
    {
        SCOPED_TRACE (wrong);
        serveCatalogue (catalogueText (archiveUrl(), bankName, wrong, (juce::int64) archive.getSize()));

        DescargaBancos worker;
        runToEnd (worker);
        expectOutcome (worker, DownloadState::failed, DownloadError::hashMismatch, sha256Of (archive));
        EXPECT_EQ (worker.getDownloadedBytes(), (juce::int64) archive.getSize());
        expectNoWorkFiles();
        EXPECT_FALSE (bankFolder().exists());
    }
}

TEST_F (DownloadWorkerTest, CorruptArchiveEndsBadArchiveAndKeepsEarlierBank)
{
    publish (bankArchive ("1"));
    {
        DescargaBancos worker;
        runToEnd (worker);
        ASSERT_EQ (worker.getState(), DownloadState::installed);
    }

    auto corrupt = bankArchive ("2");
    corrupt.setSize (corrupt.getSize() / 2); // the central directory is gone
    publish (corrupt);

    DescargaBancos worker;
    runToEnd (worker);
    // The detail names the part file (bankName + ".zip.part"). This fresh worker reports no
    // installed folder, even though version 1 is still on disk.
    expectOutcome (worker, DownloadState::failed, DownloadError::badArchive, bankName + ".zip.part");
    expectNoWorkFiles();
    EXPECT_EQ (installedContent(), "version 1");
    EXPECT_EQ (worker.getInstalledFolder(), juce::File());
}

// The catalogue's byte count is checked against free space before the archive is requested, and
// the total-bytes counter still shows that count.
TEST_F (DownloadWorkerTest, SizeBeyondFreeSpaceEndsNoDiskSpace)
{
    const auto archive = bankArchive();
    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));

    // Free space on the test volume, however large, is below 2.2 times these.
    const juce::int64 impossibleSizes[] = { freeSpaceFor (juce::File::getSpecialLocation (juce::File::tempDirectory)),
                                            (juce::int64) 4000000000000000000LL };

    for (const auto size : impossibleSizes)
    {
        SCOPED_TRACE (size);
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), size));

        DescargaBancos worker;
        runToEnd (worker);
        EXPECT_EQ (worker.getState(), DownloadState::failed);
        EXPECT_EQ (worker.getError(), DownloadError::noDiskSpace);
        EXPECT_EQ (worker.getTotalBytes(), size);

        // Free space in whole MiB; the volume's figure moves while tests run.
        const auto detail = worker.getDetail();
        EXPECT_TRUE (detail.endsWith (" MB") && detail.dropLastCharacters (3).containsOnly ("0123456789")) << detail;
        const auto reportedMiB = detail.dropLastCharacters (3).getLargeIntValue();
        // The detail is free space in whole MiB, for example 5368709120 free bytes gives "5120
        // MB". The 512 MiB tolerance allows for the volume changing during the run.
        EXPECT_NEAR ((double) reportedMiB, (double) (freeSpaceFor (banksFolder()) / 1048576), 512.0);
    }

    EXPECT_TRUE (banksFolder().isDirectory()); // created before the space check
    EXPECT_EQ (server.requestsFor ("/bancos/orquesta.zip"), 0);
    expectNoWorkFiles();
}

// Disk space is also checked against the uncompressed sizes an archive's directory declares. Such
// a failure must report noDiskSpace, not a damaged archive.
TEST_F (DownloadWorkerTest, ContentBeyondFreeSpaceEndsNoDiskSpaceNotDamaged)
{
    publish (bankArchive ("1"));
    {
        DescargaBancos worker;
        runToEnd (worker);
        ASSERT_EQ (worker.getState(), DownloadState::installed);
    }

    // A small archive whose directory promises far more than the volume holds.
    const auto entries = (int) (freeSpaceFor (banksFolder()) / 0xffffff00LL) + 2;
    std::vector<ZipItem> items;
    for (int i = 0; i < entries; ++i)
        items.push_back ({ "Norvane Orquesta/muestra" + std::to_string (i) + ".wav", "RIFF", false, 0xffffff00u });
    publish (rawZip (items));

    DescargaBancos worker;
    runToEnd (worker);

    // The run must not touch the version 1 bank or leave work files behind.
    EXPECT_EQ (worker.getState(), DownloadState::failed);
    EXPECT_EQ (worker.getError(), DownloadError::noDiskSpace);
    EXPECT_TRUE (worker.getDetail().endsWith (" MB")) << worker.getDetail();
    expectNoWorkFiles();
    EXPECT_EQ (installedContent(), "version 1");
}

// The second argument to serveCatalogue holds back the catalogue answer. The worker can therefore
// be seen in searching and cancelled before the archive is requested.
TEST_F (DownloadWorkerTest, CancelDuringCatalogueFetch)
{
    const auto archive = bankArchive();
    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));
    serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()), 1000);

    DescargaBancos worker;
    worker.start();
    ASSERT_TRUE (waitFor ([&] { return server.requestsFor ("/bancos/bancos.json") == 1; }));
    EXPECT_EQ (worker.getState(), DownloadState::searching);
    worker.cancel();
    waitUntilEnded (worker);

    expectOutcome (worker, DownloadState::cancelled, DownloadError::none, {});
    EXPECT_EQ (server.requestsFor ("/bancos/orquesta.zip"), 0);
}

// A cancel in the middle of the transfer must remove the part file while leaving the installed
// bank and its marker in place.
TEST_F (DownloadWorkerTest, CancelMidTransferKeepsEarlierBank)
{
    publish (bankArchive ("1"));
    {
        DescargaBancos worker;
        runToEnd (worker);
        ASSERT_EQ (worker.getState(), DownloadState::installed);
    }

    // About 3 MiB dripped out at roughly 1 MiB/s.
    const auto archive = largeArchive (3 * 1048576);
    auto slow = LoopbackHttpServer::data (archive);
    slow.dripBytes = 16384;
    slow.dripPauseMs = 15;
    server.serve ("/bancos/orquesta.zip", slow);
    serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()));

    DescargaBancos worker;
    worker.start();
    // Waiting for three pieces of transferChunkBytes ensures the part file exists and the progress
    // is strictly between 0 and 1 when the cancel arrives.
    ASSERT_TRUE (waitFor ([&] { return worker.getDownloadedBytes() >= 3 * DescargaBancos::transferChunkBytes; }));
    EXPECT_EQ (worker.getState(), DownloadState::downloading);
    EXPECT_TRUE (partFile().existsAsFile());

    const auto progress = worker.getProgress();
    EXPECT_GT (progress, 0.0);
    EXPECT_LT (progress, 1.0);

    worker.cancel();
    waitUntilEnded (worker);

    expectOutcome (worker, DownloadState::cancelled, DownloadError::none, {});
    EXPECT_LT (worker.getDownloadedBytes(), (juce::int64) archive.getSize());
    expectNoWorkFiles();
    EXPECT_EQ (installedContent(), "version 1");
    EXPECT_EQ (findInstalledBankFolder(), bankFolder());
}

// This test reuses one worker object, so after the cancel it still reports the folder from its own
// earlier install. A fresh worker after a failure reports none.
TEST_F (DownloadWorkerTest, CancelDuringInstallationKeepsEarlierBank)
{
    publish (bankArchive ("1"));
    DescargaBancos worker;
    runToEnd (worker);
    ASSERT_EQ (worker.getState(), DownloadState::installed);

    // Enough entries that unpacking lasts long enough to be caught.
    ArchiveEntries entries;
    // 4000 small entries make the unpack step last long enough to cancel.
    for (int i = 0; i < 4000; ++i)
        entries.push_back ({ "Norvane Orquesta/muestras/" + juce::String (i) + ".txt", "nueva " + juce::String (i) });
    publish (zipArchive (entries));

    worker.start();
    // The wait also stops when the worker is no longer busy, so an unpack that finishes first
    // fails the next assertion instead of hanging the test.
    ASSERT_TRUE (waitFor ([&] { return worker.getState() == DownloadState::installing || ! worker.isBusy(); }));
    ASSERT_EQ (worker.getState(), DownloadState::installing) << "unpacking ended before it could be cancelled";
    worker.cancel();
    waitUntilEnded (worker);

    expectOutcome (worker, DownloadState::cancelled, DownloadError::none, {});
    EXPECT_LT (worker.getProgress(), 1.0);
    expectNoWorkFiles();
    EXPECT_EQ (installedContent(), "version 1");
    // No muestras folder exists, so none of the half-unpacked new content reached the bank folder.
    EXPECT_FALSE (bankFolder().getChildFile ("muestras").exists());

    // The folder of the earlier successful run is still reported.
    EXPECT_EQ (worker.getInstalledFolder(), bankFolder());
}

// A second start while downloading does nothing. The state stays downloading, the byte count does
// not drop, and only one catalogue request is recorded.
TEST_F (DownloadWorkerTest, StartWhileBusyDoesNothing)
{
    const auto archive = largeArchive (1048576);
    auto slow = LoopbackHttpServer::data (archive);
    slow.dripBytes = 16384;
    slow.dripPauseMs = 20;
    server.serve ("/bancos/orquesta.zip", slow);
    serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()));

    DescargaBancos worker;
    worker.start();
    ASSERT_TRUE (waitFor ([&] { return worker.getDownloadedBytes() > 0; }));
    const auto before = worker.getDownloadedBytes();

    worker.start();
    EXPECT_EQ (worker.getState(), DownloadState::downloading);
    EXPECT_GE (worker.getDownloadedBytes(), before); // not reset

    worker.cancel();
    waitUntilEnded (worker);
    EXPECT_EQ (server.requestsFor ("/bancos/bancos.json"), 1);
    EXPECT_EQ (worker.getState(), DownloadState::cancelled);
}

// start resets state, error, downloaded bytes and progress before it returns. The total bytes and
// the detail (here the computed digest from the failed run) stay from the earlier run until the
// new catalogue is read.
TEST_F (DownloadWorkerTest, NewRunAfterFailureStartsClean)
{
    const auto archive = bankArchive();
    server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));
    serveCatalogue (catalogueText (archiveUrl(), bankName, juce::String::repeatedString ("0", 64), (juce::int64) archive.getSize()));

    DescargaBancos worker;
    runToEnd (worker);
    ASSERT_EQ (worker.getError(), DownloadError::hashMismatch);
    ASSERT_GT (worker.getDownloadedBytes(), 0);

    // Hold the next run in the catalogue fetch to look at its first status.
    serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()), 300);
    worker.start();
    EXPECT_EQ (worker.getState(), DownloadState::searching);
    EXPECT_EQ (worker.getError(), DownloadError::none);
    EXPECT_EQ (worker.getDownloadedBytes(), 0);
    EXPECT_EQ (worker.getProgress(), 0.0);
    EXPECT_EQ (worker.getTotalBytes(), (juce::int64) archive.getSize()); // kept until the catalogue is read
    EXPECT_EQ (worker.getDetail(), sha256Of (archive));

    waitUntilEnded (worker);
    expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
}

// A reinstall replaces the bank folder completely. A file only the old version had (solo-v1.txt)
// is removed, and content at the archive's top level is accepted and still read back through
// installedContent.
TEST_F (DownloadWorkerTest, ReinstallReplacesEarlierBankCompletely)
{
    publish (zipArchive ({ { "Norvane Orquesta/samples/a.txt", "version 1" }, { "Norvane Orquesta/solo-v1.txt", "x" } }));
    DescargaBancos worker;
    runToEnd (worker);
    ASSERT_EQ (worker.getState(), DownloadState::installed);

    // This time the content sits at the archive's top level.
    publish (zipArchive ({ { "samples/a.txt", "version 2" } }));
    runToEnd (worker);
    expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
    EXPECT_EQ (installedContent(), "version 2");
    EXPECT_FALSE (bankFolder().getChildFile ("solo-v1.txt").exists());
    expectNoWorkFiles();
}

// A stale part file holding unrelated text is overwritten, not appended to. Appending would change
// the digest, and this run must still install.
TEST_F (DownloadWorkerTest, LeftoverPartFileIsReplacedNotResumed)
{
    const auto archive = bankArchive();
    publish (archive);
    banksFolder().createDirectory();
    ASSERT_TRUE (partFile().replaceWithText ("half of an earlier download"));

    DescargaBancos worker;
    runToEnd (worker);
    expectOutcome (worker, DownloadState::installed, DownloadError::none, {});
    EXPECT_EQ (installedContent(), "version 1");
    expectNoWorkFiles();
}

// A directory at the part file's path, created by making a child inside it, can be neither opened
// nor deleted as a file. The run ends as cannotInstall with the part file's full path as detail,
// and the bank folder is never created.
TEST_F (DownloadWorkerTest, PartFileThatCannotBeCreatedEndsCannotInstall)
{
    const auto archive = bankArchive();
    publish (archive);

    // A folder where the part file belongs cannot be opened as a file, nor
    // deleted as one.
    ASSERT_TRUE (partFile().getChildFile ("x").createDirectory());

    DescargaBancos worker;
    runToEnd (worker);
    expectOutcome (worker, DownloadState::failed, DownloadError::cannotInstall, partFile().getFullPathName());
    EXPECT_FALSE (bankFolder().exists());
}
