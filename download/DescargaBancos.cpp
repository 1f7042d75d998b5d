#include "DescargaBancos.h"

#include "BankInstaller.h"
#include "BankPaths.h"
#include "BanksFolder.h"
#include "Catalogue.h"
#include "CatalogueAddress.h"
#include "DiskSpace.h"

#include <juce_cryptography/juce_cryptography.h>

namespace quenvar
{
namespace
{
constexpr int archiveConnectionTimeoutMs = 20000;
constexpr int archiveRedirectLimit = 5;

juce::String megabytesText (juce::int64 bytes)
{
    return juce::String (bytes / 1048576) + " MB";
}
} // namespace

DescargaBancos::DescargaBancos() : juce::Thread ("Descarga del banco de sonido")
{
}

DescargaBancos::~DescargaBancos()
{
    stopThread (10000);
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
    CatalogueEntry bank;

    if (! fetchCatalogue (bank))
        return;

    const auto banksFolder = getBanksFolder();

    if (! checkDiskSpace (banksFolder, bank.bytes))
        return;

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
    const auto text = juce::URL (address).readEntireTextStream();

    if (threadShouldExit())
    {
        setStatus (DownloadState::cancelled, DownloadError::none, {});
        return false;
    }

    if (text.isEmpty())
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

    if (transferArchive (bank, partFile))
        return true;

    // Whatever ended the transfer, a part file is never resumed.
    partFile.deleteFile();

    if (threadShouldExit())
        setStatus (DownloadState::cancelled, DownloadError::none, {});

    return false;
}

bool DescargaBancos::transferArchive (const CatalogueEntry& bank, const juce::File& partFile)
{
    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (archiveConnectionTimeoutMs)
                             .withNumRedirectsToFollow (archiveRedirectLimit)
                             .withStatusCode (&statusCode);
    const auto input = juce::URL (bank.url).createInputStream (options);

    // A local file answers with no status at all, and is read like a 200.
    if (input == nullptr || (statusCode != 0 && statusCode != 200))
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
    return receiveArchive (*input, output, partFile, bank.bytes);
}

bool DescargaBancos::receiveArchive (juce::InputStream& input,
                                     juce::FileOutputStream& output,
                                     const juce::File& partFile,
                                     juce::int64 expectedBytes)
{
    juce::HeapBlock<char> buffer (transferChunkBytes);
    juce::int64 received = 0;

    while (! input.isExhausted())
    {
        if (threadShouldExit())
            return false;

        const auto count = input.read (buffer, transferChunkBytes);

        if (count < 0)
            break;

        if (count == 0)
            continue;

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

    if (received != expectedBytes)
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

    digest = juce::SHA256 (partFile).toHexString().toLowerCase();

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
        [this] (double fraction) { progress = fraction; },
        [this] { return threadShouldExit(); });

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
