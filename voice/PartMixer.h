#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace quenvar
{
// What the window sets and sees of each of the sixteen parts, and where the
// pool mixes them while several parts play: mute and solo (atomics written
// by the message thread, read by the audio thread), a peak meter (kept by
// the audio thread, taken by the window), each part's reverb send (the
// audio thread's own) and the send bus all parts feed. A muted part, or one
// not soloed while another is, renders silently: its voices still run, so
// unmuting mid-note brings the note back where it has got to.
class PartMixer
{
public:
    static constexpr int numParts = 16;
    // The longest run a part renders into its scratch buffer at once.
    static constexpr int scratchLength = 256;
    // The reverb send a part starts with (controller 91 at 40).
    static constexpr int powerOnSend = 40;

    PartMixer();

    // Room for the send bus of blocks up to this long. Not on the audio
    // thread.
    void prepare (int maximumBlockSize);

    // Channels are 1..16; others are ignored (or read as not set).
    void setMuted (int channel, bool muted) noexcept;
    bool isMuted (int channel) const noexcept;
    void setSolo (int channel, bool solo) noexcept;
    bool isSolo (int channel) const noexcept;

    // The part's highest absolute sample since the last call, and resets it.
    float takePeak (int channel) noexcept;

    // The audio thread's side.
    bool isAudible (int channel) const noexcept;
    void setSend (int channel, int controllerValue) noexcept;
    void resetSends() noexcept;
    void clearSendBus (int numSamples) noexcept;
    juce::AudioBuffer<float>& getScratch() noexcept { return scratch; }
    juce::AudioBuffer<float>& getSendBus() noexcept { return sendBus; }
    int sendBusLength() const noexcept { return sendBus.getNumSamples(); }

    // Adds the first `numSamples` of the scratch buffer, one part's voices,
    // into `output` from `startSample` (unless the part is silenced) and
    // into the send bus at its send level; notes its peak.
    void mixPart (int channel, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

private:
    static bool isPart (int channel) noexcept { return channel >= 1 && channel <= numParts; }

    std::array<std::atomic<bool>, numParts> muted {};
    std::array<std::atomic<bool>, numParts> solo {};
    std::atomic<int> soloCount { 0 };
    std::array<std::atomic<float>, numParts> peaks {};
    std::array<float, numParts> sends {};

    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> sendBus;

    JUCE_DECLARE_NON_COPYABLE (PartMixer)
};
} // namespace quenvar
