#include "VoicePool.h"

#include <algorithm>
#include <limits>

namespace quenvar
{
VoicePool::VoicePool (const std::atomic<float>* attackScale,
                      const std::atomic<float>* releaseScale,
                      const std::atomic<float>* transpose,
                      int polyphony)
{
    for (int i = 0; i < polyphony; ++i)
    {
        addVoice (new OrchestraVoice (attackScale, releaseScale, transpose));
        fadingVoices.push_back (std::make_unique<OrchestraVoice> (attackScale, releaseScale, transpose));
    }
}

void VoicePool::followChannels (ChannelStates& states) noexcept
{
    const juce::ScopedLock sl (lock);
    channelStates = &states;
}

// The framework splits the block at every message and calls this between
// the parts, so a controller takes effect at its own sample: the channel's
// state is updated first, then the voices hear of it.
void VoicePool::handleMidiEvent (const juce::MidiMessage& message)
{
    if (channelStates != nullptr)
        channelStates->handle (message.getRawData(), message.getRawDataSize());

    juce::Synthesiser::handleMidiEvent (message);
}

// Reset all controllers sets the pedals to 0 as MIDI's recommended practice
// says, so the notes they held are released like on a pedal lift.
void VoicePool::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    if (controllerNumber == 121)
    {
        handleSustainPedal (midiChannel, false);
        handleSostenutoPedal (midiChannel, false);
        handleSoftPedal (midiChannel, false);
    }

    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}

OrchestraVoice* VoicePool::orchestraVoice (int index) const
{
    return static_cast<OrchestraVoice*> (voices.getUnchecked (index));
}

void VoicePool::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    auto* sound = soundFor (midiChannel, midiNoteNumber);
    if (sound == nullptr)
        return;

    releaseSameNote (midiChannel, midiNoteNumber);

    auto bank = sound->currentBank();
    if (bank == nullptr)
        return;

    const auto& regions = bank->regionsForPreset (sound->presetIndex.load());
    auto layers = chooseRegions (regions, midiNoteNumber, midiVelocity (velocity), bank->sfz != nullptr);
    if (channelStates != nullptr)
        keepLayersInControllerRange (layers, channelStates->channel (midiChannel));
    if (layers.count == 0)
        return;

    cutExclusiveClasses (layers);

    const int voicesNeeded = std::min (layers.count, getNumVoices());
    if (isNoteStealingEnabled())
        makeRoomFor (voicesNeeded);

    // All voices of the note start here, before any of them renders, so
    // they begin on the same output sample.
    const auto serial = ++lastNoteSerial;
    for (int i = 0; i < voicesNeeded; ++i)
    {
        auto* voice = freeVoice();
        if (voice == nullptr)
            break;

        const auto& layer = layers.layers[(size_t) i];
        voice->assign (*layer.region, *layer.pitch, bank, serial, channelStates != nullptr ? &channelStates->channel (midiChannel) : nullptr);
        startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
    }
}

OrchestraSound* VoicePool::soundFor (int midiChannel, int midiNoteNumber) const
{
    for (auto* sound : sounds)
        if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
            if (auto* orchestraSound = dynamic_cast<OrchestraSound*> (sound))
                return orchestraSound;

    return nullptr;
}

// A note still ringing (held by a pedal, or in its release) is released
// before it sounds again, as the framework does.
void VoicePool::releaseSameNote (int midiChannel, int midiNoteNumber)
{
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            stopVoice (voice, 1.0f, true);
}

// A region of an exclusive class (a closed and an open hi-hat) silences the
// notes already sounding a region of the same class, every voice of them,
// without release. The new note's own voices are not started yet.
void VoicePool::cutExclusiveClasses (const NoteLayers& layers)
{
    for (int i = 0; i < layers.count; ++i)
    {
        const int exclusiveClass = layers.layers[(size_t) i].region->exclusiveClass;
        if (exclusiveClass <= 0)
            continue;

        for (int v = 0; v < getNumVoices(); ++v)
        {
            const auto* voice = orchestraVoice (v);
            const auto* region = voice->currentRegion();
            if (voice->isVoiceActive() && region != nullptr && region->exclusiveClass == exclusiveClass)
                stopNoteAtOnce (voice->noteSerial());
        }
    }
}

void VoicePool::stopNoteAtOnce (uint64_t noteSerial)
{
    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = orchestraVoice (v);
        if (voice->isVoiceActive() && voice->noteSerial() == noteSerial)
            voice->stopImmediately();
    }
}

void VoicePool::makeRoomFor (int voicesNeeded)
{
    while (freeVoiceCount() < voicesNeeded)
    {
        const auto serial = noteToTake();
        if (serial == 0)
            return;
        takeNote (serial);
    }
}

// The oldest note whose key is up and no pedal holds, else the oldest note.
uint64_t VoicePool::noteToTake() const
{
    constexpr auto none = std::numeric_limits<uint64_t>::max();
    uint64_t oldestReleased = none;
    uint64_t oldest = none;

    for (int v = 0; v < getNumVoices(); ++v)
    {
        const auto* voice = orchestraVoice (v);
        if (! voice->isVoiceActive())
            continue;

        oldest = std::min (oldest, voice->noteSerial());
        if (voice->isPlayingButReleased())
            oldestReleased = std::min (oldestReleased, voice->noteSerial());
    }

    if (oldestReleased != none)
        return oldestReleased;
    return oldest != none ? oldest : 0;
}

// Every voice of the note, never part of it: a stereo pair loses both sides.
void VoicePool::takeNote (uint64_t noteSerial)
{
    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = orchestraVoice (v);
        if (voice->isVoiceActive() && voice->noteSerial() == noteSerial)
            fadeVoiceFor().fadeOutFrom (*voice, stealFadeSeconds);
    }
}

// A fading voice that is silent, else the one nearest its end.
OrchestraVoice& VoicePool::fadeVoiceFor()
{
    OrchestraVoice* quietest = fadingVoices.front().get();

    for (auto& voice : fadingVoices)
    {
        if (! voice->isSounding())
            return *voice;
        if (voice->currentLevel() < quietest->currentLevel())
            quietest = voice.get();
    }

    return *quietest;
}

OrchestraVoice* VoicePool::freeVoice() const
{
    for (int v = 0; v < getNumVoices(); ++v)
        if (! orchestraVoice (v)->isVoiceActive())
            return orchestraVoice (v);

    return nullptr;
}

int VoicePool::freeVoiceCount() const
{
    return getNumVoices() - countActiveVoices();
}

int VoicePool::activeVoiceCount() const
{
    const juce::ScopedLock sl (lock);
    return countActiveVoices();
}

int VoicePool::countActiveVoices() const
{
    int active = 0;
    for (auto* voice : voices)
        active += voice->isVoiceActive() ? 1 : 0;
    return active;
}

int VoicePool::fadingVoiceCount() const
{
    const juce::ScopedLock sl (lock);

    int fading = 0;
    for (const auto& voice : fadingVoices)
        fading += voice->isSounding() ? 1 : 0;
    return fading;
}

void VoicePool::stopAllVoicesAtOnce()
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->stopNote (0.0f, false);
    for (auto& voice : fadingVoices)
        voice->stopImmediately();
}

void VoicePool::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);

    const juce::ScopedLock sl (lock);
    for (auto& voice : fadingVoices)
    {
        voice->stopImmediately();
        voice->setCurrentPlaybackSampleRate (newRate);
    }
}

void VoicePool::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    juce::Synthesiser::renderVoices (output, startSample, numSamples);

    for (auto& voice : fadingVoices)
        if (voice->isSounding())
            voice->renderNextBlock (output, startSample, numSamples);
}
} // namespace quenvar
