#include "SfzText.h"

namespace quenvar::sfz
{
std::string toLowerAscii (std::string text)
{
    for (auto& c : text)
        c = toLowerAscii (c);
    return text;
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
