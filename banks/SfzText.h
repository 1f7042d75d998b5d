#pragma once

#include <string>

namespace quenvar::sfz
{
// Small text helpers shared by the stages of the SFZ reader. They work on
// UTF-8 bytes: every character the SFZ syntax gives a meaning to is ASCII,
// and the bytes of other characters never look like ASCII in UTF-8.

inline char toLowerAscii (char c)
{
    return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
}

std::string toLowerAscii (std::string text);

// Space, tab and the other ASCII white-space characters (line breaks are
// handled before any of these helpers sees a line).
inline bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string trim (const std::string& text);
} // namespace quenvar::sfz
