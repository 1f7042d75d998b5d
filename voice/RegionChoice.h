#pragma once

#include "banks/model/Region.h"
#include "ChannelState.h"

#include <array>

namespace quenvar
{
// A note-on velocity (0..1) as a MIDI velocity 0..127, rounded to the
// nearest integer with ties to even.
int midiVelocity (float velocity) noexcept;

// What one note-on plays: every region that answers it, in region order,
// each with the region whose pitch it follows. Fixed capacity, so choosing
// allocates nothing; a note never needs more voices than the pool has.
struct NoteLayers
{
    static constexpr int capacity = 64;

    struct Layer
    {
        const Region* region = nullptr;
        const Region* pitch = nullptr; // the region itself, or the right channel of its stereo pair
    };

    std::array<Layer, capacity> layers {};
    int count = 0;
};

// Every region whose key and velocity ranges hold the note and the velocity
// (layers, velocity-crossing zones, both channels of a stereo recording).
//
// With reachBeyondEdges (SFZ instruments, whose mapped range often stops
// short of the keyboard), a note that no region answers, up to 12 keys below
// the lowest or above the highest mapped key of the velocity layer, borrows
// the regions that answer that edge key; the caller still plays them at the
// note's own pitch.
//
// The two channels of a stereo pair both follow the right channel's pitch,
// as the SoundFont standard asks of linked samples, so they stay in phase
// even when their own tunings differ.
NoteLayers chooseRegions (const RegionList& regions, int note, int velocity, bool reachBeyondEdges) noexcept;

// The value a region reads for a controller: the channel's, or the value
// the region starts it at (SFZ set_ccN) while no message has set it yet.
int regionControllerValue (const Region& region, const ChannelState& channel, int number) noexcept;

// Drops the layers whose region asks for a controller outside its range
// (SFZ loccN/hiccN) on this channel, keeping the others in order.
void keepLayersInControllerRange (NoteLayers& layers, const ChannelState& channel) noexcept;
} // namespace quenvar
