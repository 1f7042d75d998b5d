#include "ArchiveExtractor.h"

namespace quenvar
{
namespace
{
juce::String withForwardSlashes (const juce::String& storedName)
{
    return storedName.replaceCharacter ('\\', '/');
}

bool climbs (const juce::String& name)
{
    return juce::StringArray::fromTokens (name, "/", "").contains ("..");
}

// A ".." anywhere is refused even where it would come back inside ("a/.."
// names the staging folder itself): no archive of ours needs one.
bool hasForbiddenPart (const juce::String& name)
{
    return name.startsWithChar ('/') || climbs (name) || name.containsChar (':');
}

// Textual resolution, as the framework does it when unpacking: "~" and a
// leading "/" make the name absolute, ".." climbs. Whatever the name, the
// result must stay strictly below the staging folder.
bool resolvesInside (const juce::String& name, const juce::File& stagingFolder)
{
    return stagingFolder.getChildFile (name).isAChildOf (stagingFolder);
}

bool askedToStop (const StopQuery& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}

void report (const ProgressSink& progress, int done, int total)
{
    if (progress != nullptr)
        progress ((double) done / (double) total);
}

bool isFolderEntry (const juce::String& name)
{
    return name.endsWithChar ('/');
}

// The framework reads the directory's 32-bit size as a signed number, so
// entries of 2 GiB and more come out negative.
juce::int64 promisedSize (const juce::ZipFile::ZipEntry& entry)
{
    return entry.uncompressedSize & 0xffffffffLL;
}

// The framework writes whatever it could decompress and reports success even
// when the entry's data was missing or cut short (a damaged local header, a
// truncated stream). The size the archive's directory promises tells.
bool hasPromisedSize (const juce::ZipFile::ZipEntry& entry, const juce::File& target)
{
    return target.existsAsFile() && target.getSize() == promisedSize (entry);
}

// The number of bytes the entry's data yields, read to its end or to one
// byte past `limit`.
juce::int64 readableSize (juce::ZipFile& zip, int index, juce::int64 limit)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return 0;

    constexpr int pieceBytes = 65536;
    juce::HeapBlock<char> piece (pieceBytes);
    juce::int64 total = 0;

    while (total <= limit)
    {
        const auto count = in->read (piece, pieceBytes);
        if (count <= 0)
            break;
        total += count;
    }

    return total;
}

// A short file has two causes the framework does not tell apart: the
// archive's data ran out, or the disk (full, as another program may have
// filled it after the check before unpacking) took less than it was given.
// Reading the entry again tells which side fell short.
Unpacking shortEntry (juce::ZipFile& zip, int index, const juce::ZipFile::ZipEntry& entry)
{
    const auto promised = promisedSize (entry);
    return readableSize (zip, index, promised) == promised ? Unpacking::writeFailed : Unpacking::refused;
}

Unpacking extractEntry (juce::ZipFile& zip, int index, const juce::File& stagingFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink)
        return Unpacking::refused;

    const auto name = withForwardSlashes (entry->filename);
    if (! isSafeEntryName (name, stagingFolder))
        return Unpacking::refused;

    if (zip.uncompressEntry (index, stagingFolder).failed())
        return Unpacking::refused;

    if (isFolderEntry (name) || hasPromisedSize (*entry, stagingFolder.getChildFile (name)))
        return Unpacking::complete;

    return shortEntry (zip, index, *entry);
}
} // namespace

bool isSafeEntryName (const juce::String& storedName, const juce::File& stagingFolder)
{
    const auto name = withForwardSlashes (storedName);
    return ! hasForbiddenPart (name) && resolvesInside (name, stagingFolder);
}

juce::int64 unpackedSize (const juce::File& archive)
{
    juce::ZipFile zip (new juce::FileInputSource (archive));
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto* entry = zip.getEntry (i))
            total += promisedSize (*entry);

    return total;
}

Unpacking extractArchive (const juce::File& archive,
                          const juce::File& stagingFolder,
                          const ProgressSink& progress,
                          const StopQuery& shouldStop)
{
    juce::ZipFile zip (new juce::FileInputSource (archive));
    const int count = zip.getNumEntries();
    if (count <= 0)
        return Unpacking::refused;

    for (int i = 0; i < count; ++i)
    {
        if (askedToStop (shouldStop))
            return Unpacking::stopped;

        const auto unpacked = extractEntry (zip, i, stagingFolder);
        if (unpacked != Unpacking::complete)
            return unpacked;

        report (progress, i + 1, count);
    }

    return Unpacking::complete;
}
} // namespace quenvar
