#pragma once

#include "banks/model/Region.h"

#include <array>
#include <cstdint>

namespace quenvar
{
// What an SFZ instrument remembers between notes, kept by the voice pool and
// touched only under its lock on the audio thread: the sequence counter of
// every region, the last keyswitch, the keys held on each channel with the
// velocity and time of their note-on, the release triggers a sustain pedal
// holds back, and the random numbers notes draw. Fixed size, so playing
// never allocates.
class SfzPlayState
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numKeys = 128;
    // Regions beyond this many share counters (index modulo the capacity).
    static constexpr int sequenceCapacity = 8192;

    // Forgets counters and keyswitches when another instrument's regions
    // are played; the same list keeps them.
    void follow (const RegionList& regions) noexcept;

    // A uniform number in [0, 1) from the pool's own generator.
    float nextRandom() noexcept;

    // Counts one more note-on the region answered; returns the count before.
    uint32_t advanceSequence (const RegionList& regions, const Region& region) noexcept;

    void keyDown (int channel, int key, int velocity) noexcept;
    void keyUp (int channel, int key) noexcept;
    bool isKeyDown (int channel, int key) const noexcept;
    int keysDown (int channel) const noexcept;
    int noteOnVelocity (int channel, int key) const noexcept;
    // Seconds since the key's note-on, at the given output rate.
    double secondsHeld (int channel, int key, double sampleRate) const noexcept;

    // The last key pressed so far (before the note being chosen), or -1.
    int previousKey() const noexcept { return lastKey; }
    // The last keyswitch pressed on this instrument, or -1.
    int lastKeyswitch() const noexcept { return keyswitch; }
    void pressKeyswitch (int key) noexcept { keyswitch = key; }

    void holdRelease (int channel, int key, bool held) noexcept;
    bool isReleaseHeld (int channel, int key) const noexcept;

    // Output samples rendered so far: the clock note-on times are read on.
    void advanceClock (int numSamples) noexcept { clock += (uint64_t) numSamples; }

private:
    static size_t slot (int channel, int key) noexcept;

    struct Key
    {
        bool down = false;
        bool releaseHeld = false;
        uint8_t velocity = 0;
        uint64_t since = 0;
    };

    const Region* followed = nullptr;
    std::array<uint32_t, sequenceCapacity> sequences {};
    std::array<Key, (size_t) (numChannels* numKeys)> keys {};
    uint64_t clock = 0;
    uint32_t randomState = 0x9e3779b9u;
    int lastKey = -1;
    int keyswitch = -1;
};
} // namespace quenvar
