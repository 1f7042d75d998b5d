/*
 * Shared fixture for the download-worker tests: it builds ZIP archives in memory, writes a
 * catalogue that describes them, and serves both from a loopback HTTP server. Each
 * DownloadWorkerTest owns a temporary home and a server, and points the catalogue variable at that
 * server during construction. A worker started in a test therefore fetches from that server. The
 * file helpers name where the worker puts the bank, its partial download and its staging and
 * previous folders, and expectNoWorkFiles checks that the last three are gone after a run.
 */
#pragma once

#include "download/BanksFolder.h"
#include "download/DescargaBancos.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <utility>
#include <vector>

namespace quenvar::test
{
using ArchiveEntries = std::vector<std::pair<juce::String, juce::String>>;

// A ZIP archive holding the given (name, content) entries.
inline juce::MemoryBlock zipArchive (const ArchiveEntries& entries)
{
    juce::ZipFile::Builder builder;

    // Each entry is compressed at level 6. Each stream keeps its own copy of the bytes (last
    // argument true), so the loop's content string may go out of scope before writeToStream runs.
    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                          6,
                          name,
                          juce::Time::getCurrentTime());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// A small bank whose files sit under a top-level folder named like the bank.
inline juce::MemoryBlock bankArchive (const juce::String& version = "1")
{
    // Both files carry the version text, so reading samples/a.txt shows which archive ended up
    // installed.
    return zipArchive ({ { "Norvane Orquesta/orquesta.sfz", "<region> sample=a.wav // version " + version },
                         { "Norvane Orquesta/samples/a.txt", "version " + version } });
}

inline juce::String sha256Of (const juce::MemoryBlock& data)
{
    // Lower-cased hex, the same form the catalogue reader keeps, so it matches what the worker
    // compares against.
    return juce::SHA256 (data).toHexString().toLowerCase();
}

// Random bytes stored in a ZIP entry: an archive of about `bytes` bytes.
inline juce::MemoryBlock largeArchive (size_t bytes)
{
    // Random bytes from a fixed seed are the same on every run and barely compress. They are
    // stored at level 0, so the archive comes out at about the requested size plus ZIP headers.
    juce::MemoryBlock content (bytes);
    juce::Random random (1234);
    random.fillBitsRandomly (content.getData(), content.getSize());

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (content, true), 0, "Norvane Orquesta/grande.bin", juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

inline juce::String catalogueText (const juce::String& url,
                                   const juce::String& carpeta,
                                   const juce::String& sha256,
                                   juce::int64 bytes)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", "norvane-orquesta");
    // Version is written as the string "2.0", and bytes as a 64-bit number.
    entry->setProperty ("version", "2.0");
    entry->setProperty ("url", url);
    entry->setProperty ("carpeta", carpeta);
    entry->setProperty ("sha256", sha256);
    entry->setProperty ("bytes", bytes);

    auto* root = new juce::DynamicObject();
    root->setProperty ("bancos", juce::Array<juce::var> { juce::var (entry) });
    return juce::JSON::toString (juce::var (root));
}

// Polls until `condition` holds or `timeoutMs` passes; returns whether it held.
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    // The deadline is checked only after a failed poll, so the condition is always tried at least
    // once.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

// Each test gets its own home (so its own banks folder) and its own server,
// and the worker reads its catalogue from that server.
class DownloadWorkerTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    LoopbackHttpServer server;
    // Declaration order matters here: this initializer calls catalogueUrl, which needs server to
    // be constructed already.
    ScopedEnvironment catalogueVariable { "NORVANE_CATALOGO", catalogueUrl().toRawUTF8() };
    // Held unset for the whole test, whatever the surrounding environment has set.
    ScopedEnvironment noOverride { "VELMORA_SIN_DESCARGADOS", nullptr };

    const juce::String bankName = "Norvane Orquesta";

    juce::String catalogueUrl() const { return server.url ("/bancos/bancos.json"); }
    juce::String archiveUrl() const { return server.url ("/bancos/orquesta.zip"); }

    juce::File banksFolder() const { return getBanksFolder(); }
    juce::File bankFolder() const { return banksFolder().getChildFile (bankName); }
    juce::File partFile() const { return banksFolder().getChildFile (bankName + ".zip.part"); }
    // The staging and previous folders are dot-prefixed names beside the bank folder, built from
    // the bank name.
    juce::File stagingFolder() const { return banksFolder().getChildFile ("." + bankName + ".nuevo"); }
    juce::File previousFolder() const { return banksFolder().getChildFile ("." + bankName + ".viejo"); }

    void serveCatalogue (const juce::String& text, int delayMs = 0)
    {
        auto response = LoopbackHttpServer::text (text);
        // delayMs lets a test hold back the catalogue response.
        response.delayMs = delayMs;
        server.serve ("/bancos/bancos.json", response);
    }

    // Publishes `archive` with a catalogue that describes it truthfully.
    void publish (const juce::MemoryBlock& archive)
    {
        server.serve ("/bancos/orquesta.zip", LoopbackHttpServer::data (archive));
        serveCatalogue (catalogueText (archiveUrl(), bankName, sha256Of (archive), (juce::int64) archive.getSize()));
    }

    // Starts a run and waits for its thread to end.
    void runToEnd (DescargaBancos& worker)
    {
        worker.start();
        waitUntilEnded (worker);
    }

    void waitUntilEnded (DescargaBancos& worker)
    {
        // The thread having stopped is not enough; the worker must also report that it is not
        // busy.
        ASSERT_TRUE (waitFor ([&] { return ! worker.isThreadRunning(); }, 60000)) << "the run did not end";
        ASSERT_FALSE (worker.isBusy());
    }

    void expectOutcome (const DescargaBancos& worker, DownloadState state, DownloadError error, const juce::String& detail)
    {
        EXPECT_EQ (worker.getState(), state);
        EXPECT_EQ (worker.getError(), error);
        // The detail must match exactly, for example the part file's full path after a disk-full
        // failure.
        EXPECT_EQ (worker.getDetail(), detail);
    }

    // Nothing of an unfinished attempt is left in the banks folder.
    void expectNoWorkFiles()
    {
        EXPECT_FALSE (partFile().exists());
        EXPECT_FALSE (stagingFolder().exists());
        EXPECT_FALSE (previousFolder().exists());
    }

    juce::String installedContent() const
    {
        // Reads the file into which both bankArchive and the disk-full tests put version text, so
        // its content shows what is installed.
        return bankFolder().getChildFile ("samples/a.txt").loadFileAsString();
    }
};
} // namespace quenvar::test
