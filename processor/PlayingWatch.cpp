#include "PlayingWatch.h"

#include "voice/OrchestraVoice.h"

namespace quenvar
{
void PlayingWatch::measure (const juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, const VoicePool& pool) noexcept
{
    const float blockPeak = output.getNumSamples() > 0 ? output.getMagnitude (0, output.getNumSamples()) : 0.0f;
    auto held = peak.load();
    while (blockPeak > held && ! peak.compare_exchange_weak (held, blockPeak))
    {
    }

    // The audio thread is the only one that starts and ends notes, so it
    // reads its own voices without the pool's lock.
    int active = 0;
    for (int i = 0; i < pool.getNumVoices(); ++i)
        if (const auto* voice = pool.getVoice (i); voice != nullptr && voice->isVoiceActive())
            ++active;
    voices.store (active);

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
            keyStrikes[(size_t) message.getNoteNumber()].store (++strikes);
    }
}

uint32_t PlayingWatch::lastStrike (int key) const noexcept
{
    return key >= 0 && key < 128 ? keyStrikes[(size_t) key].load() : 0u;
}
} // namespace quenvar
