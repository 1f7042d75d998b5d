#pragma once

#include "banks/model/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// What the window's instrument list shows: each instrument's label
// ("000:048 Strings"), the entries a typed query keeps, and, for a General
// MIDI bank, its bank-0 instruments grouped by family. Positions are the
// bank list's own (the programs hosts see and the saved state use); only
// the view is filtered or regrouped.
class InstrumentIndex
{
public:
    static constexpr int numFamilies = 16;

    // One line of the list: a family heading (position -1) or an instrument.
    struct Row
    {
        int position = -1;
        int family = -1;

        bool isHeading() const noexcept { return position < 0; }
        bool operator== (const Row& other) const noexcept { return position == other.position && family == other.family; }
    };

    void setEntries (std::vector<PresetEntry> entries);
    int size() const noexcept { return (int) entries.size(); }

    // "BBB:PPP Name", bank and program in three digits; an unnamed entry is
    // called "Preset <position>".
    juce::String label (int position) const;

    // Whether the bank's bank-0 entries cover at least half of the General
    // MIDI families: grouping them only then says anything.
    bool looksGeneralMidi() const;

    // The positions every word of `query` matches, in list order, entries
    // whose program equals a number typed alone first. A word matches a
    // label it is part of, ignoring case ("str", "48", "000:048"), or a
    // bank and program given as "b:p" without padding ("0:48").
    std::vector<int> filter (const juce::String& query) const;

    // The lines to show: without grouping, the filtered positions; grouped,
    // a heading before each family that keeps an entry (bank 0, by program)
    // and then, after a heading of family -1, the other banks' entries.
    std::vector<Row> rows (const juce::String& query, bool grouped) const;

    // The General MIDI family of a program (program / 8), and its name in
    // Spanish, which tr() turns into English ("Otros bancos" for -1).
    static int familyOf (int program) noexcept;
    static const char* familyName (int family) noexcept;

private:
    bool wordMatches (int position, const juce::String& word) const;

    std::vector<PresetEntry> entries;
    juce::StringArray lowerLabels;
};
} // namespace quenvar
