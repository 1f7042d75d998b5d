#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quenvar
{
// How an installation ended.
enum class InstallResult
{
    ok,
    stopped,
    unpackFailed,
    swapFailed,
    noSpace, // the archive's content would not fit in the free space, or the disk filled while unpacking
};

// The points an installation passes, in order, once unpacking is complete.
// A crash between two of them leaves a state that recovery
// (InstallRecovery.h) finishes or rolls back.
enum class InstallStep
{
    markerWritten, // the new bank's marker is in the staging folder
    oldMovedAside, // the earlier installation is the previous-installation folder
    newMovedIn, // the new bank is in place with its marker
    stagingRemoved, // only the previous-installation folder is left to delete
};

// Receives the fraction done, 0.0 to 1.0.
using ProgressSink = std::function<void (double)>;

// Answers whether the caller asked to stop.
using StopQuery = std::function<bool()>;

// Told each step the installation has reached; lets tests cut it short there.
using StepObserver = std::function<void (InstallStep)>;

// Unpacks a verified bank archive (the part file) into the banks folder as
// folder `folderName`, replacing an earlier installation only once the new
// one is complete. The installation marker is written into the unpacked bank
// before it moves into place, and the earlier installation is deleted only
// after that, so that at any moment one of the two is whole and marked.
// An archive whose content would not fit in the free space is refused before
// anything is unpacked; a disk that fills up while unpacking also ends in
// noSpace. `catalogueEntry` is the catalogue's JSON object for
// the bank ("id" and "version" are kept).
InstallResult installBank (const juce::File& banksFolder,
                           const juce::File& partFile,
                           const juce::String& folderName,
                           const juce::String& verifiedDigest,
                           const juce::var& catalogueEntry,
                           const ProgressSink& progress,
                           const StopQuery& shouldStop,
                           const StepObserver& reachedStep = nullptr);

// True when `folderName` is a plain folder name (see isPlainFolderName) and
// names one folder directly inside the banks folder. The installation
// refuses any other name before it touches the disk.
bool isBankFolderName (const juce::File& banksFolder, const juce::String& folderName);
} // namespace quenvar
