#include "banks/sfz/SfzTokenizer.h"

#include "banks/sfz/SfzText.h"

#include <algorithm>

namespace quenvar
{
namespace
{
// If an opcode starts at position (a name directly followed by "="), the
// position of that "=", else npos.
VELMORA_SFZ_UNTRACED size_t opcodeEquals (std::string_view line, size_t position)
{
    auto end = position;
    while (end < line.size() && sfz::isNameCharacter (line[end]))
        ++end;
    return (end > position && end < line.size() && line[end] == '=') ? end : std::string_view::npos;
}

// Where to look for an opcode next when none starts at position: past the
// whole run of name characters there, which is the same as skipping them one
// at a time, since no suffix of the run is followed by "=" either.
VELMORA_SFZ_UNTRACED size_t nextCandidate (std::string_view line, size_t position)
{
    auto i = position;
    do
        ++i;
    while (i < line.size() && sfz::isNameCharacter (line[i]) && sfz::isNameCharacter (line[i - 1]));
    return i;
}

// Where a value starting at position ends: at the next "<", before a
// white-space character that is directly followed by another opcode, or at
// the end of the line. Values may hold spaces (file names often do).
VELMORA_SFZ_UNTRACED size_t valueEnd (std::string_view line, size_t position)
{
    const auto header = std::min (line.find ('<', position), line.size());
    for (auto i = position; i < header; ++i)
        if (sfz::isSpace (line[i]) && opcodeEquals (line, i + 1) != std::string_view::npos)
            return i;
    return header;
}

class Tokenizer
{
public:
    Tokenizer (SfzHeaderLevels& levelsToUse,
               SfzOpcodeList& curveToUse,
               const std::function<void (const SfzHeaderLevels&)>& regionCallback,
               const std::function<void (const SfzOpcodeList&)>& curveCallback) :
        regionEnded (regionCallback), curveEnded (curveCallback), levels (levelsToUse), curve (curveToUse)
    {
        for (auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region, &curve })
            level->clear();
    }

    // line points into the text, which names are lowercased in.
    void readLine (char* start, size_t length)
    {
        const std::string_view line (start, length);
        size_t i = 0;
        while (i < line.size())
        {
            if (line[i] == '<')
            {
                const auto close = line.find ('>', i + 1);
                if (close == std::string_view::npos)
                    return;
                header (sfz::trim (line.substr (i + 1, close - i - 1)));
                i = close + 1;
                continue;
            }

            const auto equals = opcodeEquals (line, i);
            if (equals == std::string_view::npos)
            {
                i = nextCandidate (line, i);
                continue;
            }

            const auto end = valueEnd (line, equals + 1);
            if (current != nullptr)
            {
                sfz::lowercaseInPlace (start + i, start + equals);
                current->set (line.substr (i, equals - i), sfz::trim (line.substr (equals + 1, end - equals - 1)));
            }
            i = end;
        }
    }

    void flush()
    {
        if (curvePending && curveEnded)
            curveEnded (curve);
        curvePending = false;

        if (! regionPending)
            return;
        regionPending = false;
        regionEnded (levels);
    }

private:
    void header (std::string_view name)
    {
        flush();

        if (sfz::equalsIgnoringCase (name, "control"))
        {
            current = &levels.control;
        }
        else if (sfz::equalsIgnoringCase (name, "global"))
        {
            levels.global.clear();
            levels.master.clear();
            levels.group.clear();
            current = &levels.global;
        }
        else if (sfz::equalsIgnoringCase (name, "master"))
        {
            levels.master.clear();
            levels.group.clear();
            current = &levels.master;
        }
        else if (sfz::equalsIgnoringCase (name, "group"))
        {
            levels.group.clear();
            current = &levels.group;
        }
        else if (sfz::equalsIgnoringCase (name, "region"))
        {
            levels.region.clear();
            regionPending = true;
            current = &levels.region;
        }
        else if (sfz::equalsIgnoringCase (name, "curve"))
        {
            curve.clear();
            curvePending = true;
            current = &curve;
        }
        else
        {
            current = nullptr;
        }
    }

    const std::function<void (const SfzHeaderLevels&)>& regionEnded;
    const std::function<void (const SfzOpcodeList&)>& curveEnded;
    SfzHeaderLevels& levels;
    SfzOpcodeList& curve;
    SfzOpcodeList* current = nullptr;
    bool regionPending = false;
    bool curvePending = false;
};
} // namespace

void tokenizeSfz (std::string text,
                  const std::function<void (const SfzHeaderLevels&)>& regionEnded,
                  const std::function<void (const SfzOpcodeList&)>& curveEnded)
{
    SfzHeaderLevels levels;
    SfzOpcodeList curve;
    tokenizeSfz (text, levels, curve, regionEnded, curveEnded);
}

void tokenizeSfz (std::string& text,
                  SfzHeaderLevels& levels,
                  SfzOpcodeList& curve,
                  const std::function<void (const SfzHeaderLevels&)>& regionEnded,
                  const std::function<void (const SfzOpcodeList&)>& curveEnded)
{
    Tokenizer tokenizer (levels, curve, regionEnded, curveEnded);

    sfz::forEachLine (text, [&] (size_t start, size_t end)
                      { tokenizer.readLine (text.data() + start, end - start); });

    tokenizer.flush();
}
} // namespace quenvar
