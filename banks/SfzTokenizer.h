#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quenvar
{
// Opcode name (lowercase) to its value text (trimmed, case and inner spaces
// kept), UTF-8. Looked up by plain C strings without building a key.
using SfzOpcodeMap = std::map<std::string, std::string, std::less<>>;

// The opcodes in force at each header level while the text is read.
struct SfzHeaderLevels
{
    SfzOpcodeMap control, global, master, group, region;
};

// Everything that applies to one region, merged from its header levels:
// control first, then global, master, group and region, a later level
// replacing an earlier one's value for the same opcode. A view into the
// levels: valid only while they are unchanged (during the regionEnded call).
class SfzMergedOpcodes
{
public:
    explicit SfzMergedOpcodes (const SfzHeaderLevels& levels);

    // The value of an opcode, or null when no level gives it.
    const std::string* find (std::string_view name) const;

    using Entry = std::pair<std::string_view, const std::string*>;
    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }

private:
    std::vector<Entry> entries; // sorted by name, one per name
};

// Second stage of the SFZ reader: reads headers and opcode=value pairs from
// preprocessed text, keeps the header levels with their clearing rules, and
// calls regionEnded once for every region, when the next header or the end
// of the text closes it, with the levels as they are at that moment.
void tokenizeSfz (const std::string& text, const std::function<void (const SfzHeaderLevels&)>& regionEnded);
} // namespace quenvar
