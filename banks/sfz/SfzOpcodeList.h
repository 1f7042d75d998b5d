#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenvar
{
// A piece of the text being read. It reads as a std::string wherever one is
// wanted, so that callers which keep opcodes past the parse copy them then,
// and the parse itself copies nothing.
struct SfzTextView : std::string_view
{
    SfzTextView() = default;
    SfzTextView (std::string_view text) :
        std::string_view (text) {}

    operator std::string() const { return std::string (data(), size()); }
};

// The opcodes one header gives: the last value given for each name, listed
// in ascending order of name. Names and values point into the text being
// read, so a list is only valid while the tokenizer calls back. Headers
// hold a few dozen opcodes at most, so a sorted array beats a tree and
// reuses its room from one header to the next.
class SfzOpcodeList
{
public:
    struct Entry
    {
        SfzTextView name;
        SfzTextView value;
    };

    static constexpr int16_t notLookedUp = -1;

    // Sets name's value, replacing one given before.
    void set (std::string_view name, std::string_view value);
    void clear() noexcept
    {
        entries.clear();
        meanings.clear();
    }

    // The value given for name, or null.
    const SfzTextView* find (std::string_view name) const noexcept;

    bool empty() const noexcept { return entries.empty(); }
    size_t size() const noexcept { return entries.size(); }
    const Entry* begin() const noexcept { return entries.data(); }
    const Entry* end() const noexcept { return entries.data() + entries.size(); }

    // What the reader took an entry's name for, kept beside the entry so
    // that it looks each name up once per header instead of once per
    // region the header applies to; notLookedUp until it does.
    int16_t& meaning (const Entry& entry) const noexcept { return meanings[(size_t) (&entry - entries.data())]; }

private:
    std::vector<Entry> entries;
    mutable std::vector<int16_t> meanings;
};
} // namespace quenvar
