/*
 * Works out from a list of regions which of the 128 MIDI keys sound and which are keyswitches. It
 * also picks the keyswitch in effect, using a strike counter that the caller supplies.
 */
#include "PlayableKeys.h"

#include "voice/sfz/SfzConditions.h"

namespace quenvar
{
PlayableKeys PlayableKeys::of (const RegionList& regions)
{
    PlayableKeys keys;
    keys.known = ! regions.empty();

    // Keyswitches are found first so that the loop below can keep them out of sounding, even where
    // a region's key range covers them.
    for (int key = 0; key < 128; ++key)
        keys.switches[(size_t) key] = isSfzKeyswitch (regions, key);

    for (const auto& region : regions)
    {
        // key < 128 keeps a range whose top lies past 127 inside the bitsets.
        for (int key = region.loKey; key <= region.hiKey && key < 128; ++key)
            if (! keys.switches[(size_t) key])
                keys.sounding[(size_t) key] = true;
        // The first region that carries an sw_default decides; later ones are ignored.
        if (keys.defaultSwitch < 0 && region.sfz().swDefault >= 0)
            keys.defaultSwitch = region.sfz().swDefault;
    }
    return keys;
}

int PlayableKeys::activeSwitch (const std::function<uint32_t (int)>& lastStrike) const
{
    int latest = -1;
    uint32_t latestStrike = 0;
    for (int key = 0; key < 128; ++key)
    {
        if (! switches[(size_t) key])
            continue;
        // The comparison is strict, so a key never struck (0) never wins, and on equal counts the
        // lower key stays.
        if (const auto strike = lastStrike (key); strike > latestStrike)
        {
            latestStrike = strike;
            latest = key;
        }
    }
    return latest >= 0 ? latest : defaultSwitch;
}
} // namespace quenvar
