#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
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

// What a byte is to the SFZ syntax, one table lookup per byte: the reader
// looks at every byte of a bank's text, and a lookup is one test where the
// chain of comparisons it replaces was six or seven.
enum CharacterClass : uint8_t
{
    spaceCharacter = 1,
    nameCharacter = 2,
};

struct CharacterClasses
{
    uint8_t of[256] {};

    constexpr CharacterClasses()
    {
        for (const char c : { ' ', '\t', '\v', '\f', '\r', '\n' })
            of[(uint8_t) c] = spaceCharacter;
        for (int c = 0; c < 256; ++c)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
                of[c] = nameCharacter;
    }
};

inline constexpr CharacterClasses characterClasses;

// Space, tab and the other ASCII white-space characters (line breaks are
// handled before any of these helpers sees a line).
inline bool isSpace (char c)
{
    return characterClasses.of[(uint8_t) c] == spaceCharacter;
}

// A character of an opcode name: ASCII letters, digits and "_".
inline bool isNameCharacter (char c)
{
    return characterClasses.of[(uint8_t) c] == nameCharacter;
}

// The text without white space at either end; a view into the same text.
std::string_view trim (std::string_view text) noexcept;

// The file a path in an SFZ text names: backslashes count as forward
// slashes, and a relative path is taken relative to folder. Only a leading
// "/" makes a path absolute: "~" is an ordinary first character of a file
// name here, not the user's home.
juce::File childFile (const juce::File& folder, std::string path);
} // namespace quenvar::sfz
