#include "banks/sfz/SfzCaseInsensitiveFile.h"

namespace quenvar::sfz
{
namespace
{
// The entry of folder whose name equals name regardless of case; an empty
// File when there is none.
juce::File childIgnoringCase (const juce::File& folder, const juce::String& name)
{
    juce::StringArray matches;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto entryName = entry.getFile().getFileName();
        if (entryName.equalsIgnoreCase (name))
            matches.add (entryName);
    }
    if (matches.isEmpty())
        return {};
    matches.sort (false);
    return folder.getChildFile (matches[0]);
}
} // namespace

juce::File fileIgnoringCase (const juce::File& file)
{
    if (file.existsAsFile() || file == juce::File())
        return file;

    // The names below the deepest folder that exists as written.
    juce::StringArray missing;
    auto existing = file;
    while (! existing.isDirectory())
    {
        const auto parent = existing.getParentDirectory();
        if (parent == existing)
            return file;
        missing.insert (0, existing.getFileName());
        existing = parent;
    }

    auto found = existing;
    for (const auto& name : missing)
    {
        auto next = found.getChildFile (name);
        if (! next.exists())
            next = childIgnoringCase (found, name);
        if (next == juce::File())
            return file;
        found = next;
    }
    return found.existsAsFile() ? found : file;
}
} // namespace quenvar::sfz
