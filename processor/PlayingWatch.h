#pragma once

#include "voice/VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace quenvar
{
// What the window shows about the sound while it plays: the output's peak,
// the voices sounding and when each key was last struck (for the active
// keyswitch). The audio thread writes it after each block through atomics
// only, allocating nothing and taking no lock; the window reads it on its
// timer.
class PlayingWatch
{
public:
    // Audio thread: notes the block just rendered and the MIDI it played.
    void measure (const juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, const VoicePool& pool) noexcept;

    // The highest absolute sample value since the last take, and resets it.
    float takePeak() noexcept { return peak.exchange (0.0f); }

    int soundingVoices() const noexcept { return voices.load(); }

    // A number that grows with every note-on; 0 for a key never struck.
    uint32_t lastStrike (int key) const noexcept;

    // Blocks whose recordings arrived too late to play (streaming from disk
    // will count them; always 0 while every recording is in memory).
    int lateBlocks() const noexcept { return late.load(); }

private:
    std::atomic<float> peak { 0.0f };
    std::atomic<int> voices { 0 };
    std::atomic<int> late { 0 };
    std::atomic<uint32_t> strikes { 0 };
    std::array<std::atomic<uint32_t>, 128> keyStrikes {};
};
} // namespace quenvar
