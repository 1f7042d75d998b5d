#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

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

// Whether text, ASCII case aside, is lowercase.
bool equalsIgnoringCase (std::string_view text, std::string_view lowercase) noexcept;

// Space, tab and the other ASCII white-space characters (line breaks are
// handled before any of these helpers sees a line).
inline bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// The text without white space at either end; a view into the same text.
std::string_view trim (std::string_view text) noexcept;

// The file a path in an SFZ text names: backslashes count as forward
// slashes, and a relative path is taken relative to folder. Only a leading
// "/" makes a path absolute: "~" is an ordinary first character of a file
// name here, not the user's home.
juce::File childFile (const juce::File& folder, std::string path);
} // namespace quenvar::sfz
