/*
 * Produces ZIP archives for tests in two ways: through JUCE's ZipFile::Builder, or byte by byte in
 * rawZip. rawZip writes every local header followed by its data, remembering each entry's offset
 * and CRC-32 in a RawEntry, then the central directory from those records and finally the end
 * record pointing at the directory. Raw entries are stored uncompressed with a fixed timestamp and
 * a Unix mode in the external attributes. writeArchive puts either result into a file.
 */
#include "ZipWriter.h"

#include <zlib.h>

namespace quenvar::test
{
namespace
{
// 1 January 2020, 12:00, in MS-DOS form.
constexpr juce::uint16 dosTime = 12 << 11;
constexpr juce::uint16 dosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

// Unix modes in octal with their file-type bits, so a reader can tell files, folders and links
// apart.
constexpr juce::uint32 regularFileMode = 0100644;
constexpr juce::uint32 folderMode = 040755;
constexpr juce::uint32 symbolicLinkMode = 0120777;

struct RawEntry
{
    // Refers to the caller's item, so an entry must not outlive the items vector.
    const ZipItem& item;
    juce::uint32 crc;
    juce::uint32 localHeaderOffset;
};

juce::uint32 crcOf (const std::string& data)
{
    return (juce::uint32) crc32 (0, reinterpret_cast<const Bytef*> (data.data()), (uInt) data.size());
}

juce::uint32 unixModeOf (const ZipItem& item)
{
    if (item.symbolicLink)
        return symbolicLinkMode;
    // A trailing slash marks a folder; an empty name counts as a regular file.
    return (! item.name.empty() && item.name.back() == '/') ? folderMode : regularFileMode;
}

// The fields a local header and a central directory record share, from
// "version needed" to the extra-field length.
void writeCommonFields (juce::MemoryOutputStream& out, const RawEntry& entry)
{
    out.writeShort (20); // version needed to extract
    // General-purpose flag bit 11: names are UTF-8.
    out.writeShort (0x0800); // names are UTF-8
    out.writeShort (0); // stored, not compressed
    out.writeShort ((short) dosTime);
    out.writeShort ((short) dosDate);
    out.writeInt ((int) entry.crc);
    // Stored entries take the data size as compressed size; the uncompressed size may be
    // overridden by statedSize.
    out.writeInt ((int) entry.item.data.size());
    out.writeInt ((int) entry.item.statedSize.value_or ((juce::uint32) entry.item.data.size()));
    // Stored in 16 bits, which caps names at 65535 bytes.
    out.writeShort ((short) entry.item.name.size());
    out.writeShort (0); // no extra field
}

void writeLocalEntry (juce::MemoryOutputStream& out, const RawEntry& entry)
{
    out.writeInt (0x04034b50);
    writeCommonFields (out, entry);
    out.write (entry.item.name.data(), entry.item.name.size());
    out.write (entry.item.data.data(), entry.item.data.size());
}

void writeDirectoryRecord (juce::MemoryOutputStream& out, const RawEntry& entry)
{
    out.writeInt (0x02014b50);
    out.writeShort (0x031e); // made by Unix, ZIP 3.0: the attributes hold a Unix mode
    writeCommonFields (out, entry);
    out.writeShort (0); // comment length
    out.writeShort (0); // disk number
    out.writeShort (0); // internal attributes
    // The Unix mode sits in the upper 16 bits: a regular file gives 0100644 << 16.
    out.writeInt ((int) (unixModeOf (entry.item) << 16));
    out.writeInt ((int) entry.localHeaderOffset);
    out.write (entry.item.name.data(), entry.item.name.size());
}

void writeEndRecord (juce::MemoryOutputStream& out, size_t count, juce::uint32 directoryStart, juce::uint32 directorySize)
{
    out.writeInt (0x06054b50);
    out.writeShort (0); // this disk
    out.writeShort (0); // disk holding the directory
    // Entry count on this disk and in total, both in 16 bits.
    out.writeShort ((short) count);
    out.writeShort ((short) count);
    out.writeInt ((int) directorySize);
    out.writeInt ((int) directoryStart);
    out.writeShort (0); // comment length
}
} // namespace

juce::MemoryBlock zipWithBuilder (const std::vector<ZipItem>& items)
{
    juce::ZipFile::Builder builder;
    for (const auto& item : items)
    {
        jassert (! item.symbolicLink);
        // The stream keeps its own copy of the data and the builder owns the stream; compression
        // level 6 and the current time stamp each entry.
        auto* stream = new juce::MemoryInputStream (item.data.data(), item.data.size(), true);
        builder.addEntry (stream, 6, juce::String::fromUTF8 (item.name.data(), (int) item.name.size()), juce::Time::getCurrentTime());
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock rawZip (const std::vector<ZipItem>& items)
{
    juce::MemoryOutputStream out;
    std::vector<RawEntry> entries;

    for (const auto& item : items)
    {
        // The offset is taken before the header is written, so it points at that entry's
        // signature.
        entries.push_back ({ item, crcOf (item.data), (juce::uint32) out.getPosition() });
        writeLocalEntry (out, entries.back());
    }

    const auto directoryStart = (juce::uint32) out.getPosition();
    for (const auto& entry : entries)
        writeDirectoryRecord (out, entry);

    // The directory size is the span from its start to the current position.
    const auto directorySize = (juce::uint32) out.getPosition() - directoryStart;
    writeEndRecord (out, entries.size(), directoryStart, directorySize);
    return out.getMemoryBlock();
}

bool writeArchive (const juce::File& target, const juce::MemoryBlock& archive)
{
    target.deleteFile();
    // replaceWithData with no bytes deletes the file instead of writing it, so an empty archive is
    // made with create to leave an empty file.
    if (archive.getSize() == 0)
        return target.create().wasOk();
    return target.replaceWithData (archive.getData(), archive.getSize());
}
} // namespace quenvar::test
