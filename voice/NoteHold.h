#pragma once

namespace quenvar
{
// The note a voice of the pool sounds and what holds it: the key and the
// pedals. The pool sets it when it starts the voice and as keys and pedals
// move; the voice lets go of the note (and only of the note) when it falls
// silent, so a free voice is one whose note is -1.
struct NoteHold
{
    int note = -1;
    int channel = 0; // 1..16 while a note sounds, 0 while free
    bool keyDown = false;
    bool sustainPedalDown = false;
    bool sostenutoPedalDown = false;

    bool isActive() const noexcept { return note >= 0; }
    bool isOnChannel (int midiChannel) const noexcept { return channel == midiChannel; }

    // Sounding on, with neither its key nor a pedal holding it: its release
    // (or a one-shot's end) is all that is left.
    bool isReleased() const noexcept { return isActive() && ! (keyDown || sustainPedalDown || sostenutoPedalDown); }

    void letGo() noexcept
    {
        note = -1;
        channel = 0;
    }
};
} // namespace quenvar
