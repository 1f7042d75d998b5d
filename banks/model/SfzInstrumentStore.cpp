/*
 * Holds lazily built SFZ instrument lists, each published once through its atomic slot for
 * lock-free readers.
 */
#include "banks/model/SfzInstrumentStore.h"

namespace quenvar
{
SfzInstrumentStore::SfzInstrumentStore (std::vector<std::vector<SfzRegionDef>> definitionsToKeep)
    : definitions (std::move (definitionsToKeep)),
      builtRegions (new std::atomic<const RegionList*>[definitions.size()])
{
    // Every entry is null before the store becomes visible to other threads.
    for (size_t i = 0; i < definitions.size(); ++i)
        builtRegions[i].store (nullptr, std::memory_order_relaxed);

    formatManager.registerBasicFormats();
}

const RegionList* SfzInstrumentStore::builtList (int index) const
{
    if (index < 0 || index >= numInstruments())
        return nullptr;
    // Acquire pairs with the release store in publish, so a reader that sees the pointer sees the
    // whole list.
    return builtRegions[(size_t) index].load (std::memory_order_acquire);
}

bool SfzInstrumentStore::publish (int index, RegionList regions)
{
    // A second publish for one instrument is refused, leaving the first list in place.
    if (index < 0 || index >= numInstruments() || builtList (index) != nullptr)
        return false;

    // The store owns each list, so a published pointer stays valid while the store lives.
    ownedRegionLists.push_back (std::make_unique<RegionList> (std::move (regions)));
    builtRegions[(size_t) index].store (ownedRegionLists.back().get(), std::memory_order_release);
    return true;
}
} // namespace quenvar
