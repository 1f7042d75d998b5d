#include "SfzText.h"

#include <algorithm>

namespace quenvar::sfz
{
std::string toLowerAscii (std::string text)
{
    for (auto& c : text)
        c = toLowerAscii (c);
    return text;
}

juce::File childFile (const juce::File& folder, std::string path)
{
    std::replace (path.begin(), path.end(), '\\', '/');
    if (! path.empty() && path[0] == '~')
        path.insert (0, "./");
    return folder.getChildFile (juce::String::fromUTF8 (path.data(), (int) path.size()));
}

std::string trim (const std::string& text)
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
