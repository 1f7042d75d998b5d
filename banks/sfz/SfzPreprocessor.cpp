#include "banks/sfz/SfzPreprocessor.h"

#include "banks/sfz/SfzText.h"

#include <algorithm>

namespace quenvar
{
namespace
{
bool startsWith (std::string_view text, std::string_view prefix)
{
    return text.substr (0, prefix.size()) == prefix;
}

// Text in ASCII reads the same in every encoding JUCE recognises, up to its
// first NUL; anything else (byte order marks, UTF-16, Latin-1) is decoded by
// JUCE.
VELMORA_SFZ_UNTRACED bool isAscii (std::string_view text) noexcept
{
    return std::all_of (text.begin(), text.end(), [] (char c)
                        { return (unsigned char) c < 0x80; });
}

// Appends c to text in UTF-8, as juce::String writes it.
void appendUtf8 (std::string& text, juce::juce_wchar c)
{
    char buffer[8];
    juce::CharPointer_UTF8 end (buffer);
    end.write (c);
    text.append (buffer, (size_t) (end.getAddress() - buffer));
}

// A text that is not plain ASCII, read as juce::String::createStringFromData
// reads it (byte order marks, then UTF-8 if valid, else Windows-1252) up to
// its first NUL, into decoded. Fuzzed and legacy texts come here often, so
// the UTF-8 and Windows-1252 cases are decoded straight into decoded's room
// instead of through a juce::String and a copy of it.
void decodeNonAscii (const std::string& bytes, std::string& decoded)
{
    decoded.clear();
    const auto* data = reinterpret_cast<const juce::uint8*> (bytes.data());
    if (bytes.size() <= 2 || juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
    {
        decoded.assign (juce::String::createStringFromData (data, (int) bytes.size()).toRawUTF8());
        return;
    }

    const size_t start = juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;
    const auto* text = bytes.data() + start;
    const auto size = bytes.size() - start;
    if (juce::CharPointer_UTF8::isValidString (text, (int) size))
    {
        decoded.assign (text, std::find (text, text + size, '\0'));
        return;
    }

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) text[i]);
        if (c == 0)
            break;
        appendUtf8 (decoded, c);
    }
}

// Decodes the file's bytes in place; scratch is room to decode into.
void decodeText (std::string& bytes, std::string& scratch)
{
    if (! isAscii (bytes))
    {
        decodeNonAscii (bytes, scratch);
        bytes.swap (scratch);
        return;
    }

    const auto nul = bytes.find ('\0');
    if (nul != std::string::npos)
        bytes.resize (nul);
}

void lowercaseInPlace (std::string& text)
{
    sfz::lowercaseInPlace (text.data(), text.data() + text.size());
}
} // namespace

void removeBlockComments (const std::string& text, std::string& result)
{
    result.clear();
    result.reserve (text.size());

    for (size_t i = 0; i < text.size(); ++i)
    {
        // A "/*" may also be formed by the text on both sides of a comment
        // just cut, so the opening slash is looked for in what was kept.
        if (text[i] == '*' && ! result.empty() && result.back() == '/')
        {
            result.pop_back();
            const auto close = text.find ("*/", i + 1);
            if (close == std::string::npos)
                break;
            i = close + 1;
            continue;
        }
        result += text[i];
    }
}

bool SfzPreprocessor::CaseInsensitiveLess::operator() (std::string_view a, std::string_view b) const
{
    const auto n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = (unsigned char) sfz::toLowerAscii (a[i]);
        const auto y = (unsigned char) sfz::toLowerAscii (b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SfzPreprocessor::restart (SfzFileSource& source, size_t workLimit)
{
    finish();
    files = &source;
    workLeft = workLimit;
    exhausted = false;
}

void SfzPreprocessor::finish()
{
    for (size_t i = 0; i < numFileTexts; ++i)
    {
        auto& text = *fileTexts[i];
        text.file = juce::File();
        text.folder = juce::File();
        text.folderKnown = false;
        text.includes.clear();
    }
    numFileTexts = 0;
    defines.clear();
    files = nullptr;
}

std::string SfzPreprocessor::preprocess (const juce::File& file, int depth)
{
    std::string output;
    if (depth > maximumIncludeDepth)
        return output;
    auto& text = readFile (file);
    // Room for the file and as much again from includes and macros, so
    // that a typical text is not moved as it grows.
    output.reserve (std::min (workLeft, 2 * text.cost));
    append (text, depth, output);
    return output;
}

void SfzPreprocessor::preprocess (const juce::File& file, std::string& output)
{
    output.clear();
    auto& text = readFile (file);
    output.reserve (std::min (workLeft, 2 * text.cost));
    append (text, 0, output);
}

void SfzPreprocessor::append (FileText& text, int depth, std::string& output)
{
    if (depth > maximumIncludeDepth || exhausted)
        return;

    // The raw size is what every inclusion costs, comments included.
    if (! spend (text.cost))
        return;

    for (auto& line : text.lines)
    {
        if (exhausted)
            break;
        handleLine (text, line, depth, output);
    }
}

SfzPreprocessor::FileText& SfzPreprocessor::readFile (const juce::File& file)
{
    for (size_t i = 0; i < numFileTexts; ++i)
        if (sfz::samePath (fileTexts[i]->file, file))
            return *fileTexts[i];

    if (numFileTexts == fileTexts.size())
        fileTexts.push_back (std::make_unique<FileText>());
    auto& entry = *fileTexts[numFileTexts++];
    entry.file = file;
    entry.folderKnown = false;
    entry.includes.clear();

    files->read (file, workLeft, entry.text);
    const auto numBytes = entry.text.size();
    decodeText (entry.text, scratch);
    entry.cost = std::max (numBytes, entry.text.size()) + 1;
    // Without a "/*" there is no comment to cut, and no copy to make.
    if (entry.text.find ("/*") != std::string::npos)
    {
        removeBlockComments (entry.text, scratch);
        entry.text.swap (scratch);
    }
    splitLines (entry);
    return entry;
}

SfzPreprocessor::FileText& SfzPreprocessor::includedFile (FileText& text, std::string_view name)
{
    for (const auto& [known, included] : text.includes)
        if (known == name)
            return *included;

    if (! text.folderKnown)
    {
        text.folder = text.file.getParentDirectory();
        text.folderKnown = true;
    }
    auto& included = readFile (sfz::childFile (text.folder, std::string (name)));
    text.includes.emplace_back (name, &included);
    return included;
}

void SfzPreprocessor::splitLines (FileText& file)
{
    const std::string_view text (file.text);
    auto addLine = [&] (size_t start, size_t end)
    {
        auto line = text.substr (start, end - start);
        line = line.substr (0, line.find ("//"));

        Line entry;
        entry.start = start;
        entry.length = line.size();
        const auto trimmed = sfz::trim (line);
        if (startsWith (trimmed, "#define"))
            entry.kind = Line::Kind::define;
        else if (startsWith (trimmed, "#include"))
            entry.kind = Line::Kind::include;
        file.lines.push_back (entry);
    };

    size_t lineFeeds = 0;
    for (auto at = sfz::nextOf (text, '\n', 0); at < text.size(); at = sfz::nextOf (text, '\n', at + 1))
        ++lineFeeds;
    file.lines.clear();
    file.lines.reserve (lineFeeds + 1);
    sfz::forEachLine (text, addLine);
}

void SfzPreprocessor::handleLine (FileText& text, Line& line, int depth, std::string& output)
{
    switch (line.kind)
    {
        case Line::Kind::define:
            define (sfz::trim (text.lineText (line)).substr (7));
            return;
        case Line::Kind::include:
            include (text, line, depth, output);
            return;
        case Line::Kind::text:
            break;
    }

    if (! appendExpanded (text.lineText (line), output))
        return;
    output += '\n';
}

void SfzPreprocessor::define (std::string_view definition)
{
    const auto text = sfz::trim (definition);
    const auto space = text.find_first_of (" \t");
    const auto name = sfz::trim (text.substr (0, space));
    const auto value = space == std::string_view::npos ? std::string_view() : sfz::trim (text.substr (space + 1));

    // An empty name would match everywhere and nowhere.
    if (name.empty())
        return;

    auto existing = defines.find (name);
    if (existing != defines.end())
        existing->second.value = value;
    else
        defines.emplace (std::string (name), Macro { sfz::toLowerAscii (std::string (name)), std::string (value) });
}

void SfzPreprocessor::include (FileText& text, Line& line, int depth, std::string& output)
{
    // Past the depth limit the file would give nothing; skip resolving it.
    if (depth < maximumIncludeDepth && ! exhausted)
    {
        if (! line.resolved)
        {
            const auto directive = sfz::trim (text.lineText (line));
            std::string_view name;
            const auto firstQuote = directive.find ('"');
            if (firstQuote != std::string_view::npos)
            {
                const auto lastQuote = directive.rfind ('"');
                const auto end = lastQuote > firstQuote ? lastQuote : directive.size();
                name = directive.substr (firstQuote + 1, end - firstQuote - 1);
            }
            line.included = &includedFile (text, name);
            line.resolved = true;
        }
        append (*line.included, depth + 1, output);
    }
    output += '\n';
}

bool SfzPreprocessor::appendExpanded (std::string_view line, std::string& output)
{
    if (defines.empty())
    {
        output += line;
        return true;
    }

    // Going from the last name to the first in ascending order means that of
    // two names where one begins with the other, the longer goes first.
    // Most lines hold no macro at all, so the line is copied only once a
    // replacement changes it.
    auto current = line;
    lowercaseLine.assign (line);
    lowercaseInPlace (lowercaseLine);
    for (auto macro = defines.rbegin(); macro != defines.rend(); ++macro)
    {
        const auto& name = macro->second.lowercaseName;
        const auto& value = macro->second.value;
        positions.clear();
        for (auto found = lowercaseLine.find (name); found != std::string::npos; found = lowercaseLine.find (name, found + name.size()))
            positions.push_back (found);
        if (positions.empty())
            continue;

        // Replaced text is not searched again for the same name, but later
        // (shorter) names may still grow it, so the cost is checked before
        // the longer line is built.
        if (value.size() > name.size() && ! spend (positions.size() * (value.size() - name.size())))
            return false;

        replaced.clear();
        size_t copied = 0;
        for (const auto position : positions)
        {
            replaced.append (current, copied, position - copied);
            replaced += value;
            copied = position + name.size();
        }
        replaced.append (current.substr (copied));
        expanded.swap (replaced);
        current = expanded;
        lowercaseLine.assign (current);
        lowercaseInPlace (lowercaseLine);
    }
    output += current;
    return true;
}

bool SfzPreprocessor::spend (size_t bytes)
{
    if (exhausted || bytes > workLeft)
    {
        exhausted = true;
        workLeft = 0;
        return false;
    }
    workLeft -= bytes;
    return true;
}
} // namespace quenvar
