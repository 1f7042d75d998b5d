/*
 * Each part's voices are rendered into the shared scratch buffer, and mixPart adds them to the
 * output and the reverb send bus, or leaves them out when mute or solo silences the part. It also
 * keeps each part's peak for the window. The message thread writes mute and solo, the window
 * drains peaks through takePeak, and the audio thread clears the send bus each block before mixing
 * the parts. Channels outside 1..16 are ignored, and each array is indexed by channel - 1.
 */
#include "PartMixer.h"

#include <cmath>

namespace quenvar
{
// Two channels of scratchLength samples; every send starts at 40/127, about 0.315.
PartMixer::PartMixer() : scratch (2, scratchLength)
{
    resetSends();
}

void PartMixer::prepare (int maximumBlockSize)
{
    // Even a block size of 0 gets a one-sample bus.
    sendBus.setSize (2, std::max (maximumBlockSize, 1));
    sendBus.clear();
}

void PartMixer::setMuted (int channel, bool isMutedNow) noexcept
{
    if (isPart (channel))
        muted[(size_t) channel - 1].store (isMutedNow);
}

bool PartMixer::isMuted (int channel) const noexcept
{
    return isPart (channel) && muted[(size_t) channel - 1].load();
}

// The count of soloed parts lets the audio thread ask one question instead
// of sixteen; only the message thread writes either.
void PartMixer::setSolo (int channel, bool isSoloNow) noexcept
{
    if (! isPart (channel))
        return;
    // exchange returns the old flag, so soloing an already soloed part twice leaves the count
    // unchanged.
    const bool was = solo[(size_t) channel - 1].exchange (isSoloNow);
    if (was != isSoloNow)
        soloCount += isSoloNow ? 1 : -1;
}

bool PartMixer::isSolo (int channel) const noexcept
{
    return isPart (channel) && solo[(size_t) channel - 1].load();
}

float PartMixer::takePeak (int channel) noexcept
{
    // Reading and zeroing in one step reports each peak once.
    return isPart (channel) ? peaks[(size_t) channel - 1].exchange (0.0f) : 0.0f;
}

bool PartMixer::isAudible (int channel) const noexcept
{
    if (! isPart (channel) || isMuted (channel))
        return false;
    // With nothing soloed every unmuted part plays; otherwise only the soloed ones do.
    return soloCount.load() <= 0 || isSolo (channel);
}

void PartMixer::setSend (int channel, int controllerValue) noexcept
{
    if (isPart (channel))
        sends[(size_t) channel - 1] = (float) juce::jlimit (0, 127, controllerValue) / 127.0f;
}

void PartMixer::resetSends() noexcept
{
    for (int channel = 1; channel <= numParts; ++channel)
        setSend (channel, powerOnSend);
}

void PartMixer::clearSendBus (int numSamples) noexcept
{
    sendBus.clear (0, std::min (numSamples, sendBus.getNumSamples()));
}

// The meter reads what the part plays, before mute and solo: the window
// shows a muted part still moving.
void PartMixer::mixPart (int channel, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    if (! isPart (channel))
        return;
    const auto index = (size_t) channel - 1;
    const int outputs = std::min (output.getNumChannels(), 2);

    float peak = 0.0f;
    for (int c = 0; c < outputs; ++c)
        peak = std::max (peak, scratch.getMagnitude (c, 0, numSamples));
    // Keeps the largest peak since the window's last takePeak.
    if (peak > peaks[index].load (std::memory_order_relaxed))
        peaks[index].store (peak, std::memory_order_relaxed);

    if (! isAudible (channel))
        return;

    // The send stops at the bus's end: for a 512-sample bus, startSample 500 and 32 samples, only
    // 12 are sent; past the end, none.
    const int sendable = std::max (0, std::min (numSamples, sendBus.getNumSamples() - startSample));
    for (int c = 0; c < outputs; ++c)
    {
        output.addFrom (c, startSample, scratch, c, 0, numSamples);
        if (sends[index] > 0.0f && sendable > 0 && sendBus.getNumChannels() > c)
            sendBus.addFrom (c, startSample, scratch, c, 0, sendable, sends[index]);
    }
}
} // namespace quenvar
