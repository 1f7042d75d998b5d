#include "SfzPreprocessor.h"

#include "SfzText.h"

namespace quenvar
{
namespace
{
std::vector<std::string> splitLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\n' && text[i] != '\r')
            continue;

        lines.push_back (text.substr (start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back (text.substr (start));
    return lines;
}

bool startsWith (const std::string& text, const char* prefix)
{
    return text.compare (0, std::strlen (prefix), prefix) == 0;
}

// Where lowerName occurs in lowerLine (both already lowercased, so the
// search ignores ASCII case), left to right and without overlap.
std::vector<size_t> findLowered (const std::string& lowerLine, const std::string& lowerName)
{
    std::vector<size_t> positions;
    for (auto found = lowerLine.find (lowerName); found != std::string::npos; found = lowerLine.find (lowerName, found + lowerName.size()))
        positions.push_back (found);
    return positions;
}

std::string replaceAt (const std::string& line, const std::vector<size_t>& positions, size_t nameLength, const std::string& value)
{
    std::string result;
    result.reserve (line.size() + positions.size() * value.size());
    size_t copied = 0;
    for (auto position : positions)
    {
        result.append (line, copied, position - copied);
        result += value;
        copied = position + nameLength;
    }
    result.append (line, copied, std::string::npos);
    return result;
}
} // namespace

std::string removeBlockComments (const std::string& text)
{
    std::string result;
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
    return result;
}

bool SfzPreprocessor::CaseInsensitiveLess::operator() (const std::string& a, const std::string& b) const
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

std::string SfzPreprocessor::preprocess (const juce::File& file, int depth)
{
    std::string output;
    append (file, depth, output);
    return output;
}

void SfzPreprocessor::append (const juce::File& file, int depth, std::string& output)
{
    if (depth > maximumIncludeDepth || exhausted)
        return;

    const auto& text = readFile (file);
    // The raw size is what every inclusion costs, comments included.
    if (! spend (text.cost))
        return;

    for (const auto& line : text.lines)
    {
        if (exhausted)
            break;
        handleLine (line, file, depth, output);
    }
}

const SfzPreprocessor::FileText& SfzPreprocessor::readFile (const juce::File& file)
{
    const auto key = file.getFullPathName();
    auto cached = fileTexts.find (key);
    if (cached != fileTexts.end())
        return cached->second;

    const auto bytes = files.read (file, workLeft);
    const auto text = juce::String::createStringFromData (bytes.data(), (int) bytes.size()).toStdString();
    const auto cost = std::max (bytes.size(), text.size()) + 1;
    return fileTexts.emplace (key, FileText { splitLines (removeBlockComments (text)), cost }).first->second;
}

void SfzPreprocessor::handleLine (std::string line, const juce::File& file, int depth, std::string& output)
{
    const auto comment = line.find ("//");
    if (comment != std::string::npos)
        line.erase (comment);

    const auto trimmed = sfz::trim (line);
    if (startsWith (trimmed, "#define"))
    {
        define (trimmed.substr (7));
        return;
    }
    if (startsWith (trimmed, "#include"))
    {
        include (trimmed, file, depth, output);
        return;
    }
    if (! expandMacros (line))
        return;

    output += line;
    output += '\n';
}

void SfzPreprocessor::define (const std::string& definition)
{
    const auto text = sfz::trim (definition);
    const auto space = text.find_first_of (" \t");
    const auto name = sfz::trim (text.substr (0, space));
    const auto value = space == std::string::npos ? std::string() : sfz::trim (text.substr (space + 1));

    // An empty name would match everywhere and nowhere.
    if (name.empty())
        return;

    auto existing = defines.find (name);
    if (existing != defines.end())
        existing->second = value;
    else
        defines.emplace (name, value);
}

void SfzPreprocessor::include (const std::string& directive, const juce::File& file, int depth, std::string& output)
{
    std::string name;
    const auto firstQuote = directive.find ('"');
    if (firstQuote != std::string::npos)
    {
        const auto lastQuote = directive.rfind ('"');
        const auto end = lastQuote > firstQuote ? lastQuote : directive.size();
        name = directive.substr (firstQuote + 1, end - firstQuote - 1);
    }

    // Past the depth limit the file would give nothing; skip resolving it.
    if (depth < maximumIncludeDepth)
        append (sfz::childFile (file.getParentDirectory(), name), depth + 1, output);
    output += '\n';
}

bool SfzPreprocessor::expandMacros (std::string& line)
{
    // Going from the last name to the first in ascending order means that of
    // two names where one begins with the other, the longer goes first.
    // Most lines hold no macro at all, so the lowercase copy of the line is
    // made once and again only after a replacement changed the line.
    auto lowerLine = sfz::toLowerAscii (line);
    for (auto macro = defines.rbegin(); macro != defines.rend(); ++macro)
    {
        const auto& [name, value] = *macro;
        const auto positions = findLowered (lowerLine, sfz::toLowerAscii (name));
        if (positions.empty())
            continue;

        // Replaced text is not searched again for the same name, but later
        // (shorter) names may still grow it, so the cost is checked before
        // the longer line is built.
        if (value.size() > name.size() && ! spend (positions.size() * (value.size() - name.size())))
            return false;
        line = replaceAt (line, positions, name.size(), value);
        lowerLine = sfz::toLowerAscii (line);
    }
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
