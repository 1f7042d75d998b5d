#pragma once

#include "DownloadState.h"
#include "NetworkTimeouts.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace quenvar
{
struct CatalogueEntry;
class NetworkReader;

// Fetches the maker's sound bank in one pass on its own thread: reads the
// catalogue, checks the free disk space, streams the archive to a part file,
// verifies its SHA-256 and installs it into the banks folder. It publishes
// its state, failure code, byte counts and progress as atomics that a window
// may poll; every run ends in installed, failed or cancelled, and then in a
// change message, which its listeners receive on the message thread.
class DescargaBancos : public juce::Thread,
                       public juce::ChangeBroadcaster
{
public:
    explicit DescargaBancos (NetworkTimeouts timeouts = {});

    // Stops a run under way, whatever the network does, and waits for it:
    // every wait of a run is bounded and looks at the stop flag often.
    ~DescargaBancos() override;

    // Begins a run unless one is under way (or its thread has not ended yet).
    void start();

    // Asks the running pass to stop at its next check.
    void cancel();

    // True while searching, downloading, verifying or installing.
    bool isBusy() const;

    DownloadState getState() const { return (DownloadState) state.load(); }
    DownloadError getError() const { return (DownloadError) error.load(); }
    juce::int64 getDownloadedBytes() const { return downloadedBytes.load(); }
    juce::int64 getTotalBytes() const { return totalBytes.load(); }
    double getProgress() const { return progress.load(); }

    // What the last status change recorded for diagnosis (an address, a path,
    // a byte count, a digest); not meant for the user.
    juce::String getDetail() const;

    // The bank folder the last successful run installed; empty until then.
    juce::File getInstalledFolder() const;

    // How many archive bytes one read asks for, and the part file's buffer.
    static constexpr int transferChunkBytes = 65536;
    static constexpr size_t partFileBufferBytes = 1048576;

private:
    void run() override;
    void runSteps();

    bool fetchCatalogue (CatalogueEntry& bank);
    bool receiveCatalogue (NetworkReader& reader, juce::MemoryOutputStream& text);
    bool checkDiskSpace (const juce::File& banksFolder, juce::int64 archiveBytes);
    bool downloadArchive (const CatalogueEntry& bank, const juce::File& partFile);
    bool transferArchive (NetworkReader& reader, const CatalogueEntry& bank, const juce::File& partFile);
    bool receiveArchive (NetworkReader& reader,
                         juce::FileOutputStream& output,
                         const juce::File& partFile,
                         juce::int64 expectedBytes);
    bool stopRequested() const;
    bool verifyArchive (const CatalogueEntry& bank, const juce::File& partFile, juce::String& digest);
    void install (const juce::File& banksFolder,
                  const juce::File& partFile,
                  const CatalogueEntry& bank,
                  const juce::String& digest);

    void setStatus (DownloadState newState, DownloadError newError, const juce::String& newDetail);

    const NetworkTimeouts timeouts;

    std::atomic<std::int32_t> state { (std::int32_t) DownloadState::idle };
    std::atomic<std::int32_t> error { (std::int32_t) DownloadError::none };
    std::atomic<juce::int64> downloadedBytes { 0 };
    std::atomic<juce::int64> totalBytes { 0 };
    std::atomic<double> progress { 0.0 };

    juce::CriticalSection lock;
    juce::String detail;        // under lock
    juce::File installedFolder; // under lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescargaBancos)
};
} // namespace quenvar
