/*
 * Holds the out-of-line SFZ text helpers: ASCII lowercasing, case-insensitive comparison against
 * an already-lowercase pattern, trimming, and turning an SFZ path into a juce::File.
 */
#include "SfzText.h"

#include <algorithm>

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
    // Lowercasing never changes the length, so texts of different lengths cannot match.
    if (text.size() != lowercase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (toLowerAscii (text[i]) != lowercase[i])
            return false;
    return true;
}

juce::File childFile (const juce::File& folder, std::string path)
{
    std::replace (path.begin(), path.end(), '\\', '/');
    // Putting "./" in front keeps a leading "~" as part of a file name relative to folder instead
    // of the home folder.
    if (! path.empty() && path[0] == '~')
        path.insert (0, "./");
    return folder.getChildFile (juce::String::fromUTF8 (path.data(), (int) path.size()));
}

VELMORA_SFZ_UNTRACED std::string_view trim (std::string_view text) noexcept
{
    size_t start = 0;
    auto end = text.size();
    // Both scans stop at start, so a text of only white space gives an empty view.
    while (start < end && isSpace (text[start]))
        ++start;
    while (end > start && isSpace (text[end - 1]))
        --end;
    return text.substr (start, end - start);
}
} // namespace quenvar::sfz
