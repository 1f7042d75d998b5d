#include "SfzSharedExtras.h"

#include "SfzText.h"

#include <algorithm>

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

bool same (std::string_view a, std::string_view b)
{
    return (a.data() == nullptr) == (b.data() == nullptr) && a == b;
}
} // namespace

std::shared_ptr<const SfzRegionExtras> SfzSharedExtras::extrasFor (const sfz::RegionOpcodes& opcodes, int64_t noteOffset)
{
    if (last != nullptr && sameAsLast (opcodes, noteOffset))
        return last;

    looked.clear();
    last = std::make_shared<const SfzRegionExtras> (buildSfzExtras (opcodes, noteOffset, &looked));
    remember (opcodes, noteOffset);
    return last;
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
        if (points[i].first != velcurve[i].first || *points[i].second != velcurve[i].second)
            return false;

    for (size_t i = 0; i < looked.size(); ++i)
        if (! same (valueOf (opcodes, looked[i]), values[i]))
            return false;
    return true;
}

void SfzSharedExtras::remember (const sfz::RegionOpcodes& opcodes, int64_t noteOffset)
{
    lastNoteOffset = noteOffset;
    // The builder reads some opcodes more than once; once is enough here.
    std::sort (looked.begin(), looked.end());
    looked.erase (std::unique (looked.begin(), looked.end()), looked.end());
    values.clear();
    for (const auto opcode : looked)
        values.push_back (valueOf (opcodes, opcode));
    velcurve.clear();
    for (const auto& [velocity, value] : opcodes.velcurve())
        velcurve.emplace_back (velocity, *value);
}
} // namespace quenvar
