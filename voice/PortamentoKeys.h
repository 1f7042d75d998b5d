#pragma once

#include <array>

namespace quenvar
{
class ChannelState;

// Which key a new note glides from, per channel, as FluidSynth decides it
// in its default portamento mode ("legato only") for polyphonic channels:
// - after a portamento control (CC84), the next note glides from the key
//   it named, whatever the portamento switch says, and only that note;
// - else, with the portamento switch (CC65) on, a note glides from the
//   channel's most recent note if that key is still down (played legato);
//   a note after a gap starts on its own pitch.
// The glide takes the portamento time, CC5 and CC37 read as one 14-bit
// number of milliseconds.
class PortamentoKeys
{
public:
    static constexpr int noKey = -1;

    // A note-on: the key its glide starts from (noKey: none), worked out
    // before it becomes the channel's most recent note.
    int noteOn (int midiChannel, int key, const ChannelState* state) noexcept;

    // A key goes up; once the channel's most recent key is up, the next note
    // is played detached.
    void noteOff (int midiChannel, int key) noexcept;

    // A portamento control message: the next note glides from this key.
    void controlKey (int midiChannel, int key) noexcept;

    // Reset all controllers (one channel), or a reset of every channel (0).
    void reset (int midiChannel) noexcept;

    // The portamento time the channel's controllers set, in seconds.
    static double glideSeconds (const ChannelState& state) noexcept;

private:
    struct Channel
    {
        int lastKey = noKey;
        bool lastKeyDown = false;
        int controlKey = noKey;
    };

    Channel& channel (int midiChannel) noexcept;

    std::array<Channel, 16> channels {};
};
} // namespace quenvar
