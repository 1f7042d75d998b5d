#include "banks/sfz/SfzCaseInsensitiveFile.h"

namespace quenvar::sfz
{
namespace
{
// One character's lower-case form for comparing names. The C library's
// towlower knows only ASCII in the "C" locale the programs run in, so the
// letters of the Latin, Greek and Cyrillic alphabets that file names most
// often carry are folded here, the way Windows' own upper-case table
// pairs them.
juce::juce_wchar folded (juce::juce_wchar c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c % 2) == 0)
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && (c % 2) == 1)
        return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return juce::CharacterFunctions::toLowerCase (c);
}

bool sameIgnoringCase (const juce::String& a, const juce::String& b)
{
    auto x = a.getCharPointer();
    auto y = b.getCharPointer();
    for (;;)
    {
        const auto cx = x.getAndAdvance();
        const auto cy = y.getAndAdvance();
        if (folded (cx) != folded (cy))
            return false;
        if (cx == 0)
            return true;
    }
}

// The entry of folder whose name equals name regardless of case; an empty
// File when there is none.
juce::File childIgnoringCase (const juce::File& folder, const juce::String& name)
{
    juce::StringArray matches;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto entryName = entry.getFile().getFileName();
        if (sameIgnoringCase (entryName, name))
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
