#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Marks the reader's loops whose comparisons teach a coverage-guided fuzzer
// nothing: tests of character classes and ASCII ranges, and of lengths and
// positions. The fuzzer leaves them uninstrumented, since tracing every one
// of those comparisons cost more than the whole of the reader's own work;
// comparisons of text go through memcmp, which it follows anyway. They stay
// out of line in such a build, since code inlined into an instrumented
// function is instrumented with it; other builds are left alone.
#if defined(__has_feature)
#if __has_feature(coverage_sanitizer)
#define VELMORA_SFZ_UNTRACED __attribute__ ((no_sanitize ("coverage"), noinline))
#endif
#endif
#if ! defined(VELMORA_SFZ_UNTRACED)
#define VELMORA_SFZ_UNTRACED
#endif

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

// Lowercases the ASCII letters of [begin, end) in place.
void lowercaseInPlace (char* begin, char* end) noexcept;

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

// The position of the first c in text at or after from, or the text's size.
inline size_t nextOf (std::string_view text, char c, size_t from) noexcept
{
    const auto* found = static_cast<const char*> (std::memchr (text.data() + from, c, text.size() - from));
    return found != nullptr ? (size_t) (found - text.data()) : text.size();
}

// Calls lineFound (start, end) for every line of text in order, [start,
// end) being the line without its break. Lines end at "\n", "\r" or
// "\r\n"; text after the last break counts as a line when there is any.
template <typename LineFound>
void forEachLine (std::string_view text, LineFound&& lineFound)
{
    // memchr finds each kind of break, and looks for the next one only once
    // the last one found is passed: a loop testing every byte against both
    // costs more, most of all under a fuzzer's comparison tracing.
    size_t start = 0;
    auto newline = nextOf (text, '\n', 0);
    auto carriage = nextOf (text, '\r', 0);
    while (start < text.size())
    {
        if (newline < start)
            newline = nextOf (text, '\n', start);
        if (carriage < start)
            carriage = nextOf (text, '\r', start);
        auto end = std::min (newline, carriage);

        lineFound (start, end);

        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

// The text without white space at either end; a view into the same text.
std::string_view trim (std::string_view text) noexcept;

// The file a path in an SFZ text names: backslashes count as forward
// slashes, and a relative path is taken relative to folder. Only a leading
// "/" makes a path absolute: "~" is an ordinary first character of a file
// name here, not the user's home.
juce::File childFile (const juce::File& folder, std::string path);

// Whether two files have the same path: the same text shared, as a file and
// its copies do, or the same characters.
bool samePath (const juce::File& a, const juce::File& b);
} // namespace quenvar::sfz
