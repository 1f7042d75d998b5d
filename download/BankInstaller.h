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
};

// Receives the fraction done, 0.0 to 1.0.
using ProgressSink = std::function<void (double)>;

// Answers whether the caller asked to stop.
using StopQuery = std::function<bool()>;

// Unpacks a verified bank archive (the part file) into the banks folder as
// folder `folderName`, replacing an earlier installation only once the new
// one is complete, and writes the installation marker. `catalogueEntry` is
// the catalogue's JSON object for the bank ("id" and "version" are kept).
InstallResult installBank (const juce::File& banksFolder,
                           const juce::File& partFile,
                           const juce::String& folderName,
                           const juce::String& verifiedDigest,
                           const juce::var& catalogueEntry,
                           const ProgressSink& progress,
                           const StopQuery& shouldStop);

// True when `folderName` names one folder directly inside the banks folder:
// not empty, not "." or "..", free of separators, and not resolved to
// another place by path reading (a leading "~" is the home folder).
// The installation refuses any other name before it touches the disk.
bool isPlainFolderName (const juce::File& banksFolder, const juce::String& folderName);
} // namespace quenvar
