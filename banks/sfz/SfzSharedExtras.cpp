#include "banks/sfz/SfzSharedExtras.h"

#include "banks/sfz/SfzText.h"

#include <cstring>

namespace quenvar
{
namespace
{
// An absent opcode reads as a view without data; a value given empty still
// points into the text.
std::string_view valueOf (const sfz::RegionOpcodes& opcodes, sfz::Opcode opcode)
{
    const auto* value = opcodes.find (opcode);
    return value != nullptr ? *value : std::string_view();
}

// Values a region inherits from its group are the same view of the text,
// so the pointers decide most comparisons; only values written again (an
// included block, a repeated line) have their bytes compared.
inline bool same (std::string_view a, std::string_view b) noexcept
{
    if (a.data() == b.data())
        return a.size() == b.size();
    if (a.data() == nullptr || b.data() == nullptr || a.size() != b.size())
        return false;
    return a.empty() || std::memcmp (a.data(), b.data(), a.size()) == 0;
}
} // namespace

std::shared_ptr<const SfzRegionExtras> SfzSharedExtras::extrasFor (const sfz::RegionOpcodes& opcodes, int64_t noteOffset)
{
    if (last != nullptr && sameAsLast (opcodes, noteOffset))
        return last;

    sfz::OpcodeSet read;
    last = std::make_shared<const SfzRegionExtras> (buildSfzExtras (opcodes, noteOffset, &read));
    remember (opcodes, noteOffset, read);
    return last;
}

void SfzSharedExtras::restart() noexcept
{
    last = nullptr;
    lastNoteOffset = 0;
    numLooked = 0;
    velcurve.clear();
}

// Reading is deterministic: with every value it read the same, the builder
// would take the same path, read the same opcodes and give the same extras.
VELMORA_SFZ_UNTRACED bool SfzSharedExtras::sameAsLast (const sfz::RegionOpcodes& opcodes, int64_t noteOffset) const
{
    if (noteOffset != lastNoteOffset)
        return false;

    const auto& points = opcodes.velcurve();
    if (points.size() != velcurve.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].first != velcurve[i].first || ! same (*points[i].second, velcurve[i].second))
            return false;

    for (size_t i = 0; i < numLooked; ++i)
        if (! same (valueOf (opcodes, looked[i]), values[i]))
            return false;
    return true;
}

VELMORA_SFZ_UNTRACED void SfzSharedExtras::remember (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, const sfz::OpcodeSet& read)
{
    lastNoteOffset = noteOffset;
    numLooked = 0;
    for (size_t i = 0; i < read.size(); ++i)
        if (read[i])
        {
            looked[numLooked] = (sfz::Opcode) i;
            values[numLooked++] = valueOf (opcodes, (sfz::Opcode) i);
        }
    velcurve.clear();
    for (const auto& [velocity, value] : opcodes.velcurve())
        velcurve.emplace_back (velocity, *value);
}
} // namespace quenvar
