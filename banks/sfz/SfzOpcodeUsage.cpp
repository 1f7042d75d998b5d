/*
 * Tallies, for one region at a time, each distinct opcode name in force across its five header
 * levels as honoured or ignored. Numbered velocity-curve opcodes are grouped under one family
 * name.
 */
#include "banks/sfz/SfzOpcodeUsage.h"

#include "banks/sfz/SfzOpcodes.h"

#include <set>
#include <string_view>

namespace quenvar
{
namespace
{
// Numbered opcodes of one family count together, as the family.
std::string familyName (std::string_view name)
{
    constexpr std::string_view velcurve = "amp_velcurve_";
    if (name.substr (0, velcurve.size()) == velcurve)
        return "amp_velcurve_N";
    return std::string (name);
}
} // namespace

int SfzOpcodeUsage::ignoredTotal() const
{
    int total = 0;
    for (const auto& [name, uses] : ignored)
        total += uses;
    return total;
}

void SfzOpcodeUsage::count (const SfzHeaderLevels& levels)
{
    // A set, so that a name given at several levels counts once for the region: "volume" in both
    // group and region adds one, not two.
    std::set<std::string_view> names;
    for (const auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region })
        for (const auto& entry : *level)
            names.insert (entry.name);

    for (const auto name : names)
    {
        if (sfz::isHonoured (name))
            ++honoured;
        else
            ++ignored[familyName (name)];
    }
}
} // namespace quenvar
