#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace quenvar::test
{
// One entry of a test archive. The name is stored byte for byte; a name
// ending in "/" is a folder. For a symbolic link the data is the link's
// target, as ZIP tools store it.
struct ZipItem
{
    std::string name;
    std::string data;
    bool symbolicLink = false;
    // If set, the size the archive states for the unpacked entry instead of
    // the data's own: an archive that promises more than it holds.
    std::optional<juce::uint32> statedSize;
};

// A well-formed archive made by the framework's own ZipFile::Builder
// (compressed entries). Symbolic-link items are not supported here.
juce::MemoryBlock zipWithBuilder (const std::vector<ZipItem>& items);

// An archive written byte by byte (stored entries, Unix attributes), for
// entries the builder refuses or cannot express: absolute names, "../",
// ":", backslashes, symbolic links, names of any length up to 65535 bytes.
juce::MemoryBlock rawZip (const std::vector<ZipItem>& items);

// Writes an archive to a file, replacing it. Returns false on failure.
bool writeArchive (const juce::File& target, const juce::MemoryBlock& archive);
} // namespace quenvar::test
