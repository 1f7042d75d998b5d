#pragma once

#include "BankInstaller.h"

namespace quenvar
{
// How an unpacking ended.
enum class Unpacking
{
    complete,
    stopped,
    refused, // the archive cannot be read, holds no entries, or an entry is refused or cut short
    writeFailed, // the archive holds an entry whole, but less of it reached the disk
};

// Unpacks every entry of the ZIP archive into the staging folder, one entry
// at a time, reporting (entries done) / (entry count) after each and asking
// before each whether to stop. What was already unpacked is left for the
// caller to remove.
//
// Entries are refused when their name (backslashes read as slashes) starts
// with "/", holds "../" or ":", or resolves outside the staging folder, and
// when they are symbolic links: a link could point anywhere, and a later
// entry of the same name would be written through it.
Unpacking extractArchive (const juce::File& archive,
                          const juce::File& stagingFolder,
                          const ProgressSink& progress,
                          const StopQuery& shouldStop);

// The total size of the archive's entries once unpacked, as its directory
// states it; 0 when the archive cannot be read.
juce::int64 unpackedSize (const juce::File& archive);

// True when an entry stored under this name may be unpacked into the folder.
bool isSafeEntryName (const juce::String& storedName, const juce::File& stagingFolder);
} // namespace quenvar
