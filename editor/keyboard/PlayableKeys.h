#pragma once

#include "banks/model/Region.h"

#include <bitset>
#include <cstdint>
#include <functional>

namespace quenvar
{
// Which keys of an instrument make a sound and which switch between its
// articulations (SFZ keyswitches, which are silent), read from its regions,
// and which keyswitch is in effect.
struct PlayableKeys
{
    std::bitset<128> sounding;
    std::bitset<128> switches;
    int defaultSwitch = -1; // sw_default, or -1
    bool known = false; // false for an instrument not built yet: nothing is dimmed

    static PlayableKeys of (const RegionList& regions);

    // The keyswitch struck last (`lastStrike` grows with every note-on and
    // is 0 for a key never struck), else the default one, else -1.
    int activeSwitch (const std::function<uint32_t (int)>& lastStrike) const;
};
} // namespace quenvar
