#include "DescargaBancos.h"

#include "BankInstaller.h"
#include "BankPaths.h"
#include "BanksFolder.h"
#include "BanksFolderLock.h"
#include "Catalogue.h"
#include "CatalogueAddress.h"
#include "DiskSpace.h"
#include "InstallRecovery.h"
#include "NetworkReader.h"
#include "StoppableFileHash.h"

namespace quenvar
{
namespace
{
constexpr int redirectLimit = 5;

// A catalogue is a few kilobytes. A server that sends without end gets its
// text cut here, which then fails to parse.
constexpr size_t catalogueByteLimit = 16 * 1048576;

juce::String megabytesText (juce::int64 bytes)
{
    return juce::String (bytes / 1048576) + " MB";
}
} // namespace

DescargaBancos::DescargaBancos (NetworkTimeouts timeoutsToUse) :
    juce::Thread ("Descarga del banco de sonido"),
    timeouts (timeoutsToUse)
{
}

DescargaBancos::~DescargaBancos()
{
    // No time limit: the run ends soon after the flag goes up, and a thread
    // killed in the middle of the transport would abort the whole process,
    // the host included.
    stopThread (-1);
}

bool DescargaBancos::stopRequested() const
{
    return threadShouldExit();
}

void DescargaBancos::start()
{
    if (isBusy() || isThreadRunning())
        return;

    error = (std::int32_t) DownloadError::none;
    downloadedBytes = 0;
    progress = 0.0;
    state = (std::int32_t) DownloadState::searching;
    startThread (juce::Thread::Priority::low);
}

void DescargaBancos::cancel()
{
    signalThreadShouldExit();
}

bool DescargaBancos::isBusy() const
{
    const auto current = getState();
    return current == DownloadState::searching
           || current == DownloadState::downloading
           || current == DownloadState::verifying
           || current == DownloadState::installing;
}

juce::String DescargaBancos::getDetail() const
{
    const juce::ScopedLock hold (lock);
    return detail;
}

juce::File DescargaBancos::getInstalledFolder() const
{
    const juce::ScopedLock hold (lock);
    return installedFolder;
}

void DescargaBancos::setStatus (DownloadState newState, DownloadError newError, const juce::String& newDetail)
{
    {
        const juce::ScopedLock hold (lock);
        detail = newDetail;
    }

    // A reader that sees the new state must also see its code.
    error = (std::int32_t) newError;
    state = (std::int32_t) newState;
}

void DescargaBancos::run()
{
    runSteps();
    sendChangeMessage();
}

void DescargaBancos::runSteps()
{
    CatalogueEntry bank;

    if (! fetchCatalogue (bank))
        return;

    const auto banksFolder = getBanksFolder();

    if (! checkDiskSpace (banksFolder, bank.bytes))
        return;

    // Another download into the same folder, in this process or another,
    // would share the work files and clear them away as leftovers.
    const BanksFolderLock banksLock (banksFolder);
    if (! banksLock.isHeld())
    {
        setStatus (DownloadState::failed, DownloadError::cannotInstall, banksFolder.getFullPathName());
        return;
    }

    recoverInterruptedInstalls (banksFolder);

    const auto partFile = bankPathsFor (banksFolder, bank.folderName).partFile;

    if (! downloadArchive (bank, partFile))
        return;

    juce::String digest;

    if (! verifyArchive (bank, partFile, digest))
        return;

    install (banksFolder, partFile, bank, digest);
}

bool DescargaBancos::fetchCatalogue (CatalogueEntry& bank)
{
    const auto address = catalogueAddress();
    NetworkReader reader (address, redirectLimit);
    juce::MemoryOutputStream received;
    const bool complete = receiveCatalogue (reader, received);

    if (threadShouldExit())
    {
        setStatus (DownloadState::cancelled, DownloadError::none, {});
        return false;
    }

    const auto text = received.toString();

    if (! complete || text.isEmpty())
    {
        setStatus (DownloadState::failed, DownloadError::cannotConnect, address);
        return false;
    }

    if (! readCatalogue (text, bank))
    {
        setStatus (DownloadState::failed, DownloadError::unreadableCatalogue, address);
        return false;
    }

    return true;
}

// False when no answer came in time, or the answer broke off or went
// silent before its end.
bool DescargaBancos::receiveCatalogue (NetworkReader& reader, juce::MemoryOutputStream& text)
{
    const auto stop = [this]
    { return stopRequested(); };

    if (reader.waitForAnswer (timeouts.connectionMs, stop) != NetworkReader::Wait::answered)
        return false;

    char piece[4096];

    while (text.getDataSize() <= catalogueByteLimit)
    {
        int count = 0;
        const auto what = reader.take (piece, (int) sizeof (piece), count, timeouts.stallMs, stop);

        if (what == NetworkReader::Piece::end)
            return true;
        if (what != NetworkReader::Piece::data)
            return false;

        text.write (piece, (size_t) count);
    }

    return true;
}

bool DescargaBancos::checkDiskSpace (const juce::File& banksFolder, juce::int64 archiveBytes)
{
    totalBytes = archiveBytes;
    banksFolder.createDirectory();

    const auto freeBytes = freeSpaceFor (banksFolder);

    if (freeBytes < requiredFreeSpace (archiveBytes))
    {
        setStatus (DownloadState::failed, DownloadError::noDiskSpace, megabytesText (freeBytes));
        return false;
    }

    return true;
}

bool DescargaBancos::downloadArchive (const CatalogueEntry& bank, const juce::File& partFile)
{
    state = (std::int32_t) DownloadState::downloading;
    progress = 0.0;

    // The reader outlives the clean-up below: ending it may wait for the
    // transport's next poll, and the user learns the outcome first.
    NetworkReader reader (bank.url, redirectLimit);

    if (transferArchive (reader, bank, partFile))
        return true;

    // Whatever ended the transfer, a part file is never resumed.
    partFile.deleteFile();

    if (threadShouldExit())
        setStatus (DownloadState::cancelled, DownloadError::none, {});

    return false;
}

bool DescargaBancos::transferArchive (NetworkReader& reader, const CatalogueEntry& bank, const juce::File& partFile)
{
    const auto answer = reader.waitForAnswer (timeouts.connectionMs, [this]
                                              { return stopRequested(); });
    if (answer == NetworkReader::Wait::stopped)
        return false;

    // A local file answers with no status at all, and is read like a 200.
    const auto statusCode = reader.statusCode();
    if (answer != NetworkReader::Wait::answered || (statusCode != 0 && statusCode != 200))
    {
        setStatus (DownloadState::failed, DownloadError::cannotConnect, "HTTP " + juce::String (statusCode));
        return false;
    }

    partFile.deleteFile();
    juce::FileOutputStream output (partFile, partFileBufferBytes);

    if (! output.openedOk())
    {
        setStatus (DownloadState::failed, DownloadError::cannotInstall, partFile.getFullPathName());
        return false;
    }

    totalBytes = bank.bytes;
    return receiveArchive (reader, output, partFile, bank.bytes);
}

bool DescargaBancos::receiveArchive (NetworkReader& reader,
                                     juce::FileOutputStream& output,
                                     const juce::File& partFile,
                                     juce::int64 expectedBytes)
{
    juce::HeapBlock<char> buffer (transferChunkBytes);
    juce::int64 received = 0;
    auto ending = NetworkReader::Piece::data;

    // One byte past the catalogue's size shows that this is not the archive
    // it describes; nothing after that byte is asked for or written.
    while (received <= expectedBytes)
    {
        const auto wanted = (int) juce::jmin ((juce::int64) transferChunkBytes, expectedBytes + 1 - received);
        int count = 0;
        ending = reader.take (buffer, wanted, count, timeouts.stallMs, [this]
                              { return stopRequested(); });

        if (ending == NetworkReader::Piece::stopped)
            return false;
        if (ending != NetworkReader::Piece::data)
            break;

        if (! output.write (buffer, (size_t) count))
        {
            setStatus (DownloadState::failed, DownloadError::noDiskSpace, partFile.getFullPathName());
            return false;
        }

        received += count;
        downloadedBytes = received;
        progress = juce::jlimit (0.0, 1.0, (double) received / (double) expectedBytes);
    }

    // The buffered tail is written only now; on a full disk that write is
    // the one that fails, and a short part file must not pass for complete.
    output.flush();

    if (output.getStatus().failed() || partFile.getSize() != received)
    {
        setStatus (DownloadState::failed, DownloadError::noDiskSpace, partFile.getFullPathName());
        return false;
    }

    // The server answered, so a short, long, silent or broken answer, or one
    // that announced another size, is an interrupted download.
    const auto announced = reader.announcedLength();
    const bool announcedAgrees = announced < 0 || announced == expectedBytes;

    if (received != expectedBytes || ending != NetworkReader::Piece::end || ! announcedAgrees)
    {
        setStatus (DownloadState::failed,
                   DownloadError::interrupted,
                   juce::String (received) + " / " + juce::String (expectedBytes) + " bytes");
        return false;
    }

    return true;
}

bool DescargaBancos::verifyArchive (const CatalogueEntry& bank, const juce::File& partFile, juce::String& digest)
{
    state = (std::int32_t) DownloadState::verifying;
    progress = 0.0;

    digest = sha256OfFile (partFile, [this]
                           { return stopRequested(); });

    // A stop cuts the hashing short, and its digest then means nothing.
    if (threadShouldExit())
    {
        partFile.deleteFile();
        setStatus (DownloadState::cancelled, DownloadError::none, {});
        return false;
    }

    if (digest != bank.sha256)
    {
        partFile.deleteFile();
        setStatus (DownloadState::failed, DownloadError::hashMismatch, digest);
        return false;
    }

    return true;
}

void DescargaBancos::install (const juce::File& banksFolder,
                              const juce::File& partFile,
                              const CatalogueEntry& bank,
                              const juce::String& digest)
{
    state = (std::int32_t) DownloadState::installing;
    progress = 0.0;

    const auto result = installBank (
        banksFolder,
        partFile,
        bank.folderName,
        digest,
        bank.entry,
        [this] (double fraction)
        { progress = fraction; },
        [this]
        { return threadShouldExit(); });

    const auto bankFolder = bankPathsFor (banksFolder, bank.folderName).bankFolder;

    switch (result)
    {
        case InstallResult::ok:
        {
            {
                const juce::ScopedLock hold (lock);
                installedFolder = bankFolder;
            }
            progress = 1.0;
            setStatus (DownloadState::installed, DownloadError::none, {});
            break;
        }
        case InstallResult::stopped:
            setStatus (DownloadState::cancelled, DownloadError::none, {});
            break;
        case InstallResult::noSpace:
            setStatus (DownloadState::failed, DownloadError::noDiskSpace, megabytesText (freeSpaceFor (banksFolder)));
            break;
        case InstallResult::unpackFailed:
            setStatus (DownloadState::failed, DownloadError::badArchive, partFile.getFileName());
            break;
        case InstallResult::swapFailed:
        default:
            setStatus (DownloadState::failed, DownloadError::cannotInstall, bankFolder.getFullPathName());
            break;
    }
}
} // namespace quenvar
