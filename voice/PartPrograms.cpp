/*
 * Each part's bank select, program and drum flag are kept here and resolved to a position in the
 * bank's preset list. The result is stored in atomics so any thread can read preset(). bankSelect
 * only records the value, and the next programChange or setDrums uses it. Both return true and
 * select only when resolving finds an instrument different from the current one. reset rebuilds
 * every part when a bank is loaded.
 */
#include "PartPrograms.h"

#include <algorithm>

namespace quenvar
{
PartPrograms::PartPrograms()
{
    reset (nullptr);
}

size_t PartPrograms::index (int channel) noexcept
{
    // Out-of-range channels clamp: 0 reads part 1, 17 reads part 16.
    return (size_t) std::clamp (channel, 1, numParts) - 1;
}

bool PartPrograms::hasBanks (const SF2File& bank) noexcept
{
    // A bank carrying SFZ rules never counts as having banks, whatever its presets' bank numbers.
    if (bank.noteRules.sfzNoteRules || bank.sfz != nullptr)
        return false;
    return std::any_of (bank.presets.begin(), bank.presets.end(), [] (const PresetEntry& p)
                        { return p.bank != 0; });
}

int PartPrograms::find (const SF2File& bank, int bankNumber, int program) noexcept
{
    const auto& presets = bank.presets;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank == bankNumber && presets[i].program == program)
            return (int) i;
    return -1;
}

void PartPrograms::reset (const SF2File* bank) noexcept
{
    const bool hasPercussion = bank != nullptr && hasBanks (*bank);
    for (int channel = 1; channel <= numParts; ++channel)
    {
        auto& part = parts[index (channel)];
        part = Part {};
        // Only channel 10 starts as drums, and only when the bank has a percussion bank.
        part.drums = hasPercussion && channel == drumChannel;
        int found = bank != nullptr ? resolve (*bank, part) : -1;
        // When nothing matches, the part sits at position 0, so preset() is never negative after a
        // reset.
        presets[index (channel)].store (std::max (found, 0));
    }
}

void PartPrograms::bankSelect (int channel, int value) noexcept
{
    // Masked to seven bits: a value of 130 stores 2.
    parts[index (channel)].bankMsb = value & 0x7f;
}

bool PartPrograms::programChange (const SF2File& bank, int channel, int program) noexcept
{
    auto& part = parts[index (channel)];
    part.program = program & 0x7f;
    const int found = resolve (bank, part);
    // Not found keeps the current instrument; finding the one already playing reports no change.
    if (found < 0 || found == preset (channel))
        return false;
    select (channel, found);
    return true;
}

bool PartPrograms::setDrums (const SF2File& bank, int channel, bool drums) noexcept
{
    auto& part = parts[index (channel)];
    part.drums = drums;
    const int found = resolve (bank, part);
    if (found < 0 || found == preset (channel))
        return false;
    select (channel, found);
    return true;
}

int PartPrograms::preset (int channel) const noexcept
{
    return presets[index (channel)].load();
}

void PartPrograms::select (int channel, int presetIndex) noexcept
{
    presets[index (channel)].store (presetIndex);
}

bool PartPrograms::isDrumPart (int channel) const noexcept
{
    return parts[index (channel)].drums;
}

// A bank without banks of its own (an SFZ folder) knows no bank numbers:
// a program there is the instrument with that program number, else the one
// at that position, as in one-instrument mode.
int PartPrograms::resolve (const SF2File& bank, const Part& part) const noexcept
{
    if (! hasBanks (bank))
    {
        const int found = find (bank, 0, part.program);
        if (found >= 0)
            return found;
        // Program 5 missing from bank 0 takes position 5 when there are at least six presets, else
        // -1.
        return part.program < (int) bank.presets.size() ? part.program : -1;
    }

    const int wanted = part.drums ? percussionBank : part.bankMsb;
    int found = find (bank, wanted, part.program);
    // A drum part missing 128:25 falls back to 128:0; an ordinary part missing 8:25 falls back to
    // 0:25; failing that, -1.
    if (found < 0)
        found = part.drums ? find (bank, percussionBank, 0) : find (bank, 0, part.program);
    return found;
}
} // namespace quenvar
