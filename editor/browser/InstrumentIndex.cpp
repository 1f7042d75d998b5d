/*
 * Builds the text and the line lists that the instrument list shows, all over one stored vector of
 * preset entries. setEntries stores the entries along with a lowercase copy of each label. filter
 * searches those copies word by word. rows calls filter and, when grouping, reorders the bank-0
 * entries by program under family headings. Every result names entries by their index in the
 * stored vector, so lowerLabels must stay index-aligned with entries, and filter and rows see new
 * entries only after setEntries.
 */
#include "InstrumentIndex.h"

#include <algorithm>

namespace quenvar
{
namespace
{
// Spanish first, as every text of the window: tr() gives the English name.
constexpr const char* familyNames[InstrumentIndex::numFamilies] = {
    "Piano",
    "Percusión cromática",
    "Órgano",
    "Guitarra",
    "Bajo",
    "Cuerdas",
    "Conjunto",
    "Metales",
    "Lengüeta",
    "Flauta",
    "Solista sintético",
    "Fondo sintético",
    "Efectos sintéticos",
    "Étnico",
    "Percusión",
    "Efectos de sonido",
};

// Pads with zeros on the left to at least three characters: 48 gives "048", while a value above
// 999 keeps all its digits.
juce::String threeDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 3);
}

// One to five digits only, so getIntValue stays within an int: "00048" passes, while "123456",
// "-1" and "" do not.
bool isNumber (const juce::String& word)
{
    return word.isNotEmpty() && word.containsOnly ("0123456789") && word.length() <= 5;
}
} // namespace

void InstrumentIndex::setEntries (std::vector<PresetEntry> newEntries)
{
    entries = std::move (newEntries);
    // The labels are rebuilt in full on each call, so lowerLabels[i] always belongs to entries[i];
    // wordMatches indexes both with the same position.
    lowerLabels.clearQuick();
    for (int i = 0; i < size(); ++i)
        lowerLabels.add (label (i).toLowerCase());
}

juce::String InstrumentIndex::label (int position) const
{
    if (position < 0 || position >= size())
        return {};
    const auto& entry = entries[(size_t) position];
    // An empty name falls back to the position, not the program: the entry at position 5 with bank
    // 0 and program 12 reads "000:012 Preset 5".
    const auto name = entry.name.isNotEmpty() ? entry.name : "Preset " + juce::String (position);
    return threeDigits (entry.bank) + ":" + threeDigits (entry.program) + " " + name;
}

bool InstrumentIndex::looksGeneralMidi() const
{
    // Marks each family that some bank-0 entry falls in; familyOf clamps out-of-range programs
    // into family 0 or 15. With 16 families, eight or more marked families pass.
    bool seen[numFamilies] = {};
    for (const auto& entry : entries)
        if (entry.bank == 0)
            seen[familyOf (entry.program)] = true;
    return std::count (std::begin (seen), std::end (seen), true) >= numFamilies / 2;
}

bool InstrumentIndex::wordMatches (int position, const juce::String& word) const
{
    // The word is already lowercase because filter lowercases the whole query, so "048" finds
    // "000:048 strings" as a plain substring.
    if (lowerLabels[position].contains (word))
        return true;

    // colon <= 0 rejects a word with no colon and one that starts with it. "0:48" splits into "0"
    // and "48", which are parsed as integers, so unpadded numbers match the label's padded bank
    // and program.
    const auto colon = word.indexOfChar (':');
    if (colon <= 0)
        return false;
    const auto bankText = word.substring (0, colon);
    const auto programText = word.substring (colon + 1);
    if (! isNumber (bankText) || ! isNumber (programText))
        return false;
    const auto& entry = entries[(size_t) position];
    return entry.bank == bankText.getIntValue() && entry.program == programText.getIntValue();
}

std::vector<int> InstrumentIndex::filter (const juce::String& query) const
{
    juce::StringArray words;
    words.addTokens (query.toLowerCase(), " \t", "");
    words.removeEmptyStrings();

    // A number typed alone names a program: that entry comes first.
    int exactProgram = -1;
    for (const auto& word : words)
        if (isNumber (word))
            exactProgram = word.getIntValue();

    std::vector<int> kept;
    // An empty query yields no words, so every entry is kept, in list order.
    for (int i = 0; i < size(); ++i)
    {
        bool all = true;
        for (const auto& word : words)
            all = all && wordMatches (i, word);
        if (all)
            kept.push_back (i);
    }

    // stable_partition keeps list order on both sides. Typing "48" keeps every label containing
    // 48, then moves the entries whose program is 48 ahead of the rest.
    std::stable_partition (kept.begin(), kept.end(), [this, exactProgram] (int position)
                           { return entries[(size_t) position].program == exactProgram; });
    return kept;
}

std::vector<InstrumentIndex::Row> InstrumentIndex::rows (const juce::String& query, bool grouped) const
{
    const auto kept = filter (query);
    std::vector<Row> result;
    // Ungrouped rows all carry family -1 and a real position, so none is a heading.
    if (! grouped)
    {
        for (auto position : kept)
            result.push_back ({ position, -1 });
        return result;
    }

    std::vector<int> general;
    std::vector<int> others;
    for (auto position : kept)
        (entries[(size_t) position].bank == 0 ? general : others).push_back (position);
    std::stable_sort (general.begin(), general.end(), [this] (int a, int b)
                      { return entries[(size_t) a].program < entries[(size_t) b].program; });

    // A heading is pushed whenever the family changes. Because general is sorted by program and a
    // family is program / 8, each family gets one heading, and only if it kept an entry. For
    // example, programs 0, 5 and 40 give: heading 0, 0, 5, heading 5, 40.
    int family = -1;
    for (auto position : general)
    {
        const auto entryFamily = familyOf (entries[(size_t) position].program);
        if (entryFamily != family)
            result.push_back ({ -1, family = entryFamily });
        result.push_back ({ position, family });
    }

    // A single heading of family -1 precedes all the other banks' entries, which keep filter's
    // order; when there are none, no heading is added.
    if (! others.empty())
        result.push_back ({ -1, -1 });
    for (auto position : others)
        result.push_back ({ position, -1 });
    return result;
}

// Program 48 gives family 6. Programs from -15 to 7 give 0, lower ones clamp to 0, and programs
// past 127 clamp to 15.
int InstrumentIndex::familyOf (int program) noexcept
{
    return juce::jlimit (0, numFamilies - 1, program / 8);
}

const char* InstrumentIndex::familyName (int family) noexcept
{
    // Any family outside 0..15, -1 included, gets the other-banks name.
    return family >= 0 && family < numFamilies ? familyNames[family] : "Otros bancos";
}
} // namespace quenvar
