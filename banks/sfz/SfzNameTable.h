#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenvar::sfz
{
// A hash of an opcode name from its length and four of its characters:
// enough to spread the reader's few hundred names, and cheap for names
// the reader has never seen.
constexpr size_t nameHash (std::string_view name) noexcept
{
    const auto n = name.size();
    if (n == 0)
        return 0;
    auto at = [&] (size_t i)
    { return (size_t) (uint8_t) name[i]; };
    return (n * 17) ^ (at (0) * 11) ^ (at (n / 2) * 13) ^ (at (n - 1) * 31) ^ (at (n > 2 ? n - 3 : 0) * 7);
}

// A fixed list of named entries (each with a `name` member), looked up by
// hashing the name. Every name is looked up once per header entry or more,
// and a binary search compares it with about seven names where this
// compares it with one or two: that matters most under a fuzzer, whose
// instrumentation follows every comparison of text.
template <size_t Slots>
class SfzNameTable
{
public:
    static_assert ((Slots & (Slots - 1)) == 0, "a power of two");

    template <typename Entry, size_t N>
    constexpr explicit SfzNameTable (const Entry (&entries)[N]) :
        slots()
    {
        static_assert (2 * N <= Slots, "room enough that probes stay short");
        for (auto& slot : slots)
            slot = empty;
        for (size_t i = 0; i < N; ++i)
        {
            auto slot = nameHash (entries[i].name) & (Slots - 1);
            while (slots[slot] != empty)
                slot = (slot + 1) & (Slots - 1);
            slots[slot] = (int16_t) i;
        }
    }

    // The index of the entry called name, or -1.
    template <typename Entry, size_t N>
    int find (const Entry (&entries)[N], std::string_view name) const noexcept
    {
        for (auto slot = nameHash (name) & (Slots - 1); slots[slot] != empty; slot = (slot + 1) & (Slots - 1))
            if (entries[slots[slot]].name == name)
                return slots[slot];
        return -1;
    }

private:
    static constexpr int16_t empty = -1;
    std::array<int16_t, Slots> slots;
};
} // namespace quenvar::sfz
