#include "banks/sfz/SfzText.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quenvar::sfz
{
std::string toLowerAscii (std::string text)
{
    lowercaseInPlace (text.data(), text.data() + text.size());
    return text;
}

VELMORA_SFZ_UNTRACED void lowercaseInPlace (char* begin, char* end) noexcept
{
    for (auto* c = begin; c != end; ++c)
        *c = toLowerAscii (*c);
}

VELMORA_SFZ_UNTRACED bool equalsIgnoringCase (std::string_view text, std::string_view lowercase) noexcept
{
    if (text.size() != lowercase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (toLowerAscii (text[i]) != lowercase[i])
            return false;
    return true;
}

namespace
{
// Whether a path is one juce::File keeps as it is: no "." or ".." component
// to remove (JUCE looks for "./"), no doubled or trailing separator, and
// nothing but ASCII.
VELMORA_SFZ_UNTRACED bool isPlainPath (std::string_view path) noexcept
{
    if (path.empty() || path.back() == '/' || path.back() == '.')
        return false;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const auto c = (unsigned char) path[i];
        if (c == 0 || c >= 0x80 || (i > 0 && c == '/' && (path[i - 1] == '/' || path[i - 1] == '.')))
            return false;
    }
    return true;
}

// The file a relative path names below folder when neither needs the
// clean-up juce::File::getChildFile does, which costs it several strings:
// most names in a bank are plain file names. Nothing otherwise.
std::optional<juce::File> plainChildFile (const juce::File& folder, std::string_view path)
{
    const auto& folderPath = folder.getFullPathName();
    const std::string_view folderText (folderPath.toRawUTF8(), folderPath.getNumBytesAsUTF8());
    if (juce::File::getSeparatorChar() != '/' || path.empty() || path[0] == '.' || path[0] == '/' || path[0] == '~'
        || folderText.empty() || folderText[0] != '/' || ! isPlainPath (folderText) || ! isPlainPath (path))
        return std::nullopt;

    auto full = folderPath;
    full.preallocateBytes (folderText.size() + path.size() + 2);
    full += '/';
    full.appendCharPointer (juce::CharPointer_UTF8 (path.data()), path.size());
    return juce::File::createFileWithoutCheckingPath (full);
}
} // namespace

juce::File childFile (const juce::File& folder, std::string path)
{
    std::replace (path.begin(), path.end(), '\\', '/');
    if (auto plain = plainChildFile (folder, path))
        return *plain;
    if (! path.empty() && path[0] == '~')
        path.insert (0, "./");
    return folder.getChildFile (juce::String::fromUTF8 (path.data(), (int) path.size()));
}

bool samePath (const juce::File& a, const juce::File& b)
{
    // One byte comparison instead of juce::String's character by character:
    // two UTF-8 texts are the same characters exactly when they are the
    // same bytes.
    const auto* x = a.getFullPathName().toRawUTF8();
    const auto* y = b.getFullPathName().toRawUTF8();
    return x == y || std::strcmp (x, y) == 0;
}

VELMORA_SFZ_UNTRACED std::string_view trim (std::string_view text) noexcept
{
    size_t start = 0;
    auto end = text.size();
    while (start < end && isSpace (text[start]))
        ++start;
    while (end > start && isSpace (text[end - 1]))
        --end;
    return text.substr (start, end - start);
}
} // namespace quenvar::sfz
