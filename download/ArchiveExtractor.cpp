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

bool extractEntry (juce::ZipFile& zip, int index, const juce::File& stagingFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink)
        return false;

    const auto name = withForwardSlashes (entry->filename);
    if (! isSafeEntryName (name, stagingFolder))
        return false;

    if (zip.uncompressEntry (index, stagingFolder).failed())
        return false;

    return isFolderEntry (name) || hasPromisedSize (*entry, stagingFolder.getChildFile (name));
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

bool extractArchive (const juce::File& archive,
                     const juce::File& stagingFolder,
                     const ProgressSink& progress,
                     const StopQuery& shouldStop)
{
    juce::ZipFile zip (new juce::FileInputSource (archive));
    const int count = zip.getNumEntries();
    if (count <= 0)
        return false;

    for (int i = 0; i < count; ++i)
    {
        if (askedToStop (shouldStop))
            return false;

        if (! extractEntry (zip, i, stagingFolder))
            return false;

        report (progress, i + 1, count);
    }

    return true;
}
} // namespace quenvar
