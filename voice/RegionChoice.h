#pragma once

#include "../banks/Region.h"

namespace quenvar
{
// A note-on velocity (0..1) as a MIDI velocity 0..127, rounded to the
// nearest integer with ties to even.
int midiVelocity (float velocity) noexcept;

// The one region that sounds for a note: the first, in list order, whose key
// and velocity ranges hold the note and the velocity. Layers and the second
// half of a stereo pair are deliberately not played.
//
// With reachBeyondEdges (SFZ instruments, whose mapped range often stops
// short of the keyboard), a note up to 12 keys below the lowest or above the
// highest mapped key of the velocity layer borrows the edge region; the
// caller still plays it at the note's own pitch.
//
// Null when nothing answers. Never allocates.
const Region* chooseRegion (const RegionList& regions, int note, int velocity, bool reachBeyondEdges) noexcept;
} // namespace quenvar
