/*
 * Keeps one header's opcodes sorted by name, so that both set and find locate a name by binary
 * search. set replaces an existing value in place, or inserts a new entry at its sorted position.
 * The parallel meanings list gets a matching slot at each insert.
 */
#include "banks/sfz/SfzOpcodeList.h"

#include <algorithm>

namespace quenvar
{
void SfzOpcodeList::set (std::string_view name, std::string_view value)
{
    const auto found = std::lower_bound (entries.begin(), entries.end(), name, [] (const Entry& entry, std::string_view key)
                                         { return entry.name < key; });
    if (found != entries.end() && found->name == name)
    {
        found->value = value;
        return;
    }
    const auto index = found - entries.begin();
    // Room for a typical header at once, kept from header to header.
    if (entries.capacity() == 0)
    {
        entries.reserve (16);
        meanings.reserve (16);
    }
    // Inserting at the same index keeps each cached meaning beside its entry. A replaced value
    // keeps its earlier meaning, since the name is unchanged.
    meanings.insert (meanings.begin() + index, notLookedUp);
    entries.insert (entries.begin() + index, Entry { name, value });
}

const SfzTextView* SfzOpcodeList::find (std::string_view name) const noexcept
{
    const auto found = std::lower_bound (begin(), end(), name, [] (const Entry& entry, std::string_view key)
                                         { return entry.name < key; });
    return found != end() && found->name == name ? &found->value : nullptr;
}
} // namespace quenvar
