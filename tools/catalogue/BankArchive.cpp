#include "BankArchive.h"

namespace quenvar::catalogue
{
namespace
{
// Sample data barely shrinks; a middle level keeps packing a large bank
// quick while text files (.sfz) still compress well.
constexpr int compressionLevel = 6;

// The archive has no ZIP64 records: sizes and offsets are 32-bit, and the
// installer's reader expects no more.
constexpr juce::int64 zipSizeLimit = (juce::int64) 0xffffffff;

// Links may point at links; a cycle is cut off after this many steps.
constexpr int maximumLinkSteps = 32;

juce::File contentOf (const juce::File& file)
{
    auto resolved = file;
    for (int i = 0; i < maximumLinkSteps && resolved.isSymbolicLink(); ++i)
        resolved = resolved.getLinkedTarget();
    return resolved;
}

juce::String storedName (const juce::File& file, const juce::File& folder, const juce::String& topFolder)
{
    return topFolder + "/" + file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}
} // namespace

BankArchive::BankArchive (const juce::File& bankFolder) : folder (bankFolder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder,
                                                            true,
                                                            "*",
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [this] (const juce::File& a, const juce::File& b)
               { return a.getRelativePathFrom (folder) < b.getRelativePathFrom (folder); });
}

int BankArchive::countSoundFonts() const
{
    return countWithExtension (".sf2");
}

int BankArchive::countSfzFiles() const
{
    return countWithExtension (".sfz");
}

int BankArchive::countWithExtension (const char* extension) const
{
    int count = 0;
    for (const auto& file : files)
        if (file.getFileExtension().equalsIgnoreCase (extension))
            ++count;
    return count;
}

bool BankArchive::checkFiles (juce::String& error) const
{
    juce::int64 total = 0;
    for (const auto& file : files)
    {
        const auto content = contentOf (file);
        if (! content.existsAsFile())
        {
            error = "cannot read " + file.getFullPathName() + " (a link to nothing?)";
            return false;
        }
        const auto size = content.getSize();
        total += size;
        if (size >= zipSizeLimit || total >= zipSizeLimit)
        {
            error = "the bank is too large for one archive (4 GiB at most): " + file.getFullPathName();
            return false;
        }
    }
    return true;
}

bool BankArchive::writeTo (const juce::File& target, const juce::String& topFolder, juce::String& error) const
{
    if (! checkFiles (error))
        return false;

    juce::ZipFile::Builder builder;
    for (const auto& file : files)
        builder.addFile (contentOf (file), compressionLevel, storedName (file, folder, topFolder));

    // Written beside the target and moved over it only when complete, so a
    // catalogue being served never names a half-written archive.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        juce::FileOutputStream out (temporary.getFile());
        written = out.openedOk() && builder.writeToStream (out, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace quenvar::catalogue
