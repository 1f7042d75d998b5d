/*
 * Picks an instrument's region list, or one static empty list when there is none.
 */
#include "banks/model/SF2File.h"

namespace quenvar
{
const RegionList& emptyRegionList()
{
    static const RegionList empty;
    return empty;
}

const RegionList& SF2File::regionsForPreset (int index) const
{
    if (index < 0)
        return emptyRegionList();

    // SoundFont lists are stored directly; SFZ ones are available only once published.
    if (sfz == nullptr)
        return (size_t) index < presetRegions.size() ? presetRegions[(size_t) index] : emptyRegionList();

    const auto* built = sfz->builtList (index);
    return built != nullptr ? *built : emptyRegionList();
}
} // namespace quenvar
