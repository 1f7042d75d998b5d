#include "SfzTokenizer.h"

#include "SfzText.h"

#include <algorithm>

namespace quenvar
{
namespace
{
bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// If an opcode starts at position (a name directly followed by "="), the
// position of that "=", else npos.
size_t opcodeEquals (const std::string& line, size_t position)
{
    auto end = position;
    while (end < line.size() && isNameCharacter (line[end]))
        ++end;
    return (end > position && end < line.size() && line[end] == '=') ? end : std::string::npos;
}

// Where a value starting at position ends: at the next "<", before a
// white-space character that is directly followed by another opcode, or at
// the end of the line. Values may hold spaces (file names often do).
size_t valueEnd (const std::string& line, size_t position)
{
    for (auto i = position; i < line.size(); ++i)
    {
        if (line[i] == '<')
            return i;
        if (sfz::isSpace (line[i]) && opcodeEquals (line, i + 1) != std::string::npos)
            return i;
    }
    return line.size();
}

class Tokenizer
{
public:
    explicit Tokenizer (const std::function<void (const SfzHeaderLevels&)>& callback) : regionEnded (callback) {}

    void readLine (const std::string& line)
    {
        size_t i = 0;
        while (i < line.size())
        {
            if (line[i] == '<')
            {
                const auto close = line.find ('>', i + 1);
                if (close == std::string::npos)
                    return;
                header (sfz::toLowerAscii (sfz::trim (line.substr (i + 1, close - i - 1))));
                i = close + 1;
                continue;
            }

            const auto equals = opcodeEquals (line, i);
            if (equals == std::string::npos)
            {
                // Skipping a whole run of name characters is the same as
                // skipping them one at a time: no suffix of the run is
                // followed by "=" either.
                do
                    ++i;
                while (i < line.size() && isNameCharacter (line[i]) && isNameCharacter (line[i - 1]));
                continue;
            }

            const auto end = valueEnd (line, equals + 1);
            if (current != nullptr)
                (*current)[sfz::toLowerAscii (line.substr (i, equals - i))] = sfz::trim (line.substr (equals + 1, end - equals - 1));
            i = end;
        }
    }

    void flushRegion()
    {
        if (! regionPending)
            return;
        regionPending = false;
        regionEnded (levels);
    }

private:
    void header (const std::string& name)
    {
        flushRegion();

        if (name == "control")
        {
            current = &levels.control;
        }
        else if (name == "global")
        {
            levels.global.clear();
            levels.master.clear();
            levels.group.clear();
            current = &levels.global;
        }
        else if (name == "master")
        {
            levels.master.clear();
            levels.group.clear();
            current = &levels.master;
        }
        else if (name == "group")
        {
            levels.group.clear();
            current = &levels.group;
        }
        else if (name == "region")
        {
            levels.region.clear();
            regionPending = true;
            current = &levels.region;
        }
        else
        {
            current = nullptr;
        }
    }

    const std::function<void (const SfzHeaderLevels&)>& regionEnded;
    SfzHeaderLevels levels;
    SfzOpcodeMap* current = nullptr;
    bool regionPending = false;
};
} // namespace

SfzMergedOpcodes::SfzMergedOpcodes (const SfzHeaderLevels& levels)
{
    const SfzOpcodeMap* const order[] = { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region };

    size_t total = 0;
    for (const auto* level : order)
        total += level->size();
    entries.reserve (total);

    // Every level is sorted already; after a stable sort the last entry of a
    // run of equal names comes from the latest level, and that one is kept.
    for (const auto* level : order)
        for (const auto& [name, value] : *level)
            entries.emplace_back (name, &value);

    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.first < b.first; });

    auto kept = entries.begin();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        const auto next = entry + 1;
        if (next == entries.end() || next->first != entry->first)
            *kept++ = *entry;
    }
    entries.erase (kept, entries.end());
}

const std::string* SfzMergedOpcodes::find (std::string_view name) const
{
    const auto found = std::lower_bound (entries.begin(), entries.end(), name, [] (const Entry& entry, std::string_view key) { return entry.first < key; });
    return (found != entries.end() && found->first == name) ? found->second : nullptr;
}

void tokenizeSfz (const std::string& text, const std::function<void (const SfzHeaderLevels&)>& regionEnded)
{
    Tokenizer tokenizer (regionEnded);

    size_t start = 0;
    while (start <= text.size())
    {
        auto end = text.find_first_of ("\r\n", start);
        if (end == std::string::npos)
            end = text.size();

        tokenizer.readLine (text.substr (start, end - start));

        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }

    tokenizer.flushRegion();
}
} // namespace quenvar
