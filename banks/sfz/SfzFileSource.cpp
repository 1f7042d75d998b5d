/*
 * Supplies file bytes from two places: SfzDiskFiles reads regular files on disk through a JUCE
 * stream, and SfzMemoryFiles serves texts stored under their full path name. Both clear bytes
 * first, so a failure leaves it empty.
 */
#include "banks/sfz/SfzFileSource.h"

#include <filesystem>

namespace quenvar
{
void SfzDiskFiles::read (const juce::File& file, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::error_code error;
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return;

    // With maxBytes 100, a 500-byte file gives 101 bytes and a 40-byte file gives 40. A failed
    // read counts as zero bytes.
    const auto wanted = (size_t) juce::jmin ((juce::int64) maxBytes + 1, in.getTotalLength());
    bytes.resize (wanted);
    const auto got = juce::jmax (0, in.read (bytes.data(), (int) juce::jmin (wanted, (size_t) std::numeric_limits<int>::max())));
    bytes.resize ((size_t) got);
}

void SfzMemoryFiles::add (const juce::File& file, std::string bytes)
{
    files[file.getFullPathName()] = std::move (bytes);
}

void SfzMemoryFiles::read (const juce::File& file, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const auto found = files.find (file.getFullPathName());
    if (found != files.end())
        bytes.assign (found->second, 0, maxBytes < found->second.size() ? maxBytes + 1 : found->second.size());
}
} // namespace quenvar
