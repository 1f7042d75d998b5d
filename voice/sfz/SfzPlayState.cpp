/*
 * Stores what an SFZ instrument remembers between notes in fixed arrays. Per-key data sits in one
 * flat array indexed by slot, and each region's sequence counter is picked by the region's
 * position in its list. Calling follow with a different list clears the counters and the
 * keyswitch.
 */
#include "voice/sfz/SfzPlayState.h"

#include <algorithm>

namespace quenvar
{
void SfzPlayState::follow (const RegionList& regions) noexcept
{
    // An empty list maps to null, so only a change of the first element's address resets state.
    const auto* first = regions.empty() ? nullptr : regions.data();
    if (first == followed)
        return;

    followed = first;
    sequences.fill (0);
    keyswitch = -1;
}

// xorshift32: cheap, allocation-free, and the same series on every run, so a
// rendering can be repeated exactly.
float SfzPlayState::nextRandom() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // The top 24 bits fit a float mantissa exactly, so the result stays below 1.0.
    return (float) (randomState >> 8) / (float) (1u << 24);
}

uint32_t SfzPlayState::advanceSequence (const RegionList& regions, const Region& region) noexcept
{
    // The region must lie inside regions; region 8193 shares counter 1.
    const auto index = (size_t) (&region - regions.data()) % (size_t) sequenceCapacity;
    // Post-increment, so a region's first note-on returns 0.
    return sequences[index]++;
}

size_t SfzPlayState::slot (int channel, int key) noexcept
{
    // Channel 2, key 60 lands at 1*128+60 = 188.
    const int c = std::clamp (channel, 1, numChannels) - 1;
    return (size_t) (c * numKeys + std::clamp (key, 0, numKeys - 1));
}

void SfzPlayState::keyDown (int channel, int key, int velocity) noexcept
{
    auto& k = keys[slot (channel, key)];
    k.down = true;
    k.releaseHeld = false;
    k.velocity = (uint8_t) std::clamp (velocity, 0, 127);
    k.since = clock;
    lastKey = key;
}

void SfzPlayState::keyUp (int channel, int key) noexcept
{
    keys[slot (channel, key)].down = false;
}

bool SfzPlayState::isKeyDown (int channel, int key) const noexcept
{
    // The range check stops an out-of-range key from reading the clamped edge key.
    return key >= 0 && key < numKeys && keys[slot (channel, key)].down;
}

int SfzPlayState::keysDown (int channel) const noexcept
{
    const auto first = slot (channel, 0);
    int count = 0;
    for (size_t k = first; k < first + (size_t) numKeys; ++k)
        count += keys[k].down ? 1 : 0;
    return count;
}

int SfzPlayState::noteOnVelocity (int channel, int key) const noexcept
{
    return keys[slot (channel, key)].velocity;
}

double SfzPlayState::secondsHeld (int channel, int key, double sampleRate) const noexcept
{
    // The 1.0 floor avoids dividing by a zero rate.
    return (double) (clock - keys[slot (channel, key)].since) / std::max (sampleRate, 1.0);
}

void SfzPlayState::holdRelease (int channel, int key, bool held) noexcept
{
    keys[slot (channel, key)].releaseHeld = held;
}

bool SfzPlayState::isReleaseHeld (int channel, int key) const noexcept
{
    return keys[slot (channel, key)].releaseHeld;
}
} // namespace quenvar
