#pragma once

#include "banks/model/Region.h"
#include "voice/RegionChoice.h"
#include "voice/sfz/SfzPlayState.h"

namespace quenvar
{
// The moment an SFZ region may sound at: what triggers it and the state of
// the note's channel then.
struct SfzNoteMoment
{
    enum class Kind : uint8_t
    {
        noteOn,
        noteOff, // the key was let go
        pedalUp, // the sustain pedal let go a key released under it
    };

    Kind kind = Kind::noteOn;
    // At a note-off: the sustain pedal is down, so release regions wait for
    // it to lift (release_key ones do not).
    bool sustained = false;
    int channel = 1; // 1..16
    int key = 60;
    int pitchWheel = 0; // -8192..8191
    float random = 0.0f; // one draw per note, shared by its regions
};

// Whether a key acts as a keyswitch of the instrument: it is the sw_last,
// sw_down or sw_up key of a region, or lies in a region's keyswitch range
// (sw_lokey..sw_hikey narrower than the keyboard). Keyswitches are silent.
bool isSfzKeyswitch (const RegionList& regions, int key) noexcept;

// Drops the layers whose SFZ conditions the moment does not meet (trigger,
// channel, pitch wheel, keyswitches, random range, sequence position),
// keeping the others in order. A region that passes every other condition
// counts the note in its sequence, whether or not its turn has come.
void keepSfzLayersThatSound (NoteLayers& layers,
                             const RegionList& regions,
                             const SfzNoteMoment& moment,
                             SfzPlayState& state) noexcept;
} // namespace quenvar
