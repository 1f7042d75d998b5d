#include "VoicePool.h"

#include "MidiBlockSplit.h"
#include "SincKernel.h"
#include "SystemExclusive.h"

#include <algorithm>
#include <limits>

namespace quenvar
{
VoicePool::VoicePool (const std::atomic<float>* attackScale,
                      const std::atomic<float>* releaseScale,
                      const std::atomic<float>* transpose,
                      int polyphony,
                      Interpolation interpolation)
{
    lastPitchWheelValues.fill (0x2000);
    for (int i = 0; i < polyphony; ++i)
    {
        // A playing voice learns the rate with the pool; until then it
        // has none, and pitches against 44.1 kHz. The fading voices start
        // at 44.1 kHz.
        voices.push_back (std::make_unique<OrchestraVoice> (attackScale, releaseScale, transpose, interpolation));
        voices.back()->setCurrentPlaybackSampleRate (sampleRate);
        fadingVoices.push_back (std::make_unique<OrchestraVoice> (attackScale, releaseScale, transpose, interpolation));
    }
}

uint64_t VoicePool::underrunCount() const noexcept
{
    uint64_t total = 0;
    for (const auto& voice : voices)
        total += voice->underrunCount();
    for (const auto& voice : fadingVoices)
        total += voice->underrunCount();
    return total;
}

void VoicePool::followChannels (MidiChannels& states) noexcept
{
    const juce::ScopedLock sl (lock);
    channelStates = &states;
}

// The old bank goes when this returns, on the caller's thread, unless a
// voice still holds it.
void VoicePool::setBank (std::shared_ptr<SF2File> newBank, int presetIndex)
{
    std::shared_ptr<SF2File> old;
    const juce::ScopedLock sl (lock);
    old = std::atomic_exchange (&bank, std::move (newBank));
    selection.store (presetIndex);
    if (partsMode.load())
        partPrograms.reset (bank.get());
}

void VoicePool::setPartsMode (bool on)
{
    const juce::ScopedLock sl (lock);
    partsMode.store (on);
    partPrograms.reset (bank.get());
    partMixer.resetSends();
}

void VoicePool::resetPartPrograms()
{
    const juce::ScopedLock sl (lock);
    partPrograms.reset (bank.get());
}

int VoicePool::presetFor (int midiChannel) const noexcept
{
    return partsMode.load() ? partPrograms.preset (midiChannel) : selection.load();
}

void VoicePool::selectPreset (int presetIndex) noexcept
{
    selection.store (presetIndex);
}

std::shared_ptr<SF2File> VoicePool::currentBank() const
{
    return std::atomic_load (&bank);
}

const OrchestraVoice* VoicePool::getVoice (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumVoices()) ? voices[(size_t) index].get() : nullptr;
}

size_t VoicePool::channelIndex (int midiChannel) noexcept
{
    return (size_t) std::clamp (midiChannel, 1, 16) - 1;
}

void VoicePool::setCurrentPlaybackSampleRate (double newRate)
{
    const juce::ScopedLock sl (lock);
    if (sampleRate != newRate)
    {
        allNotesOff (0, false);
        sampleRate = newRate;
        for (auto& voice : voices)
            voice->setCurrentPlaybackSampleRate (newRate);
    }

    for (auto& voice : fadingVoices)
    {
        voice->stopImmediately();
        voice->setCurrentPlaybackSampleRate (newRate);
    }
}

void VoicePool::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept
{
    const bool hasChannels = output.getNumChannels() > 0;
    const juce::ScopedLock sl (lock);

    splitBlockAtMidi (
        midi, startSample, numSamples, [&] (int start, int count)
        {
            if (hasChannels && partsMode.load())
                renderParts (output, start, count);
            else if (hasChannels)
                renderVoices (output, start, count); },
        [this] (const juce::MidiMessageMetadata& metadata)
        {
            // A MidiMessage of a long system exclusive message would be
            // allocated: these are read from the raw bytes.
            if (metadata.numBytes > 0 && metadata.data[0] == 0xf0)
                handleSystemExclusive (metadata.data, metadata.numBytes);
            else
                handleMidiEvent (metadata.getMessage());
        });
}

void VoicePool::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    for (auto& voice : voices)
        voice->renderNextBlock (output, startSample, numSamples);
    sfzState.advanceClock (numSamples);

    for (auto& voice : fadingVoices)
        if (voice->isSounding())
            voice->renderNextBlock (output, startSample, numSamples);
}

// Each part renders alone into the mixer's scratch buffer, a run at a time,
// so that the mixer can meter it, silence it and send it to the room. A
// fading voice belongs to the part of the note it took over.
void VoicePool::renderParts (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    auto& scratch = partMixer.getScratch();
    const int outputs = std::min (output.getNumChannels(), scratch.getNumChannels());
    juce::AudioBuffer<float> runView (scratch.getArrayOfWritePointers(), outputs, scratch.getNumSamples());

    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, PartMixer::scratchLength);
        for (int channel = 1; channel <= PartMixer::numParts; ++channel)
        {
            bool sounds = false;
            for (auto& voice : voices)
                sounds = sounds || (voice->isVoiceActive() && voice->hold().isOnChannel (channel));
            for (auto& voice : fadingVoices)
                sounds = sounds || (voice->isSounding() && voice->hold().isOnChannel (channel));
            if (! sounds)
                continue;

            runView.clear (0, count);
            for (auto& voice : voices)
                if (voice->isVoiceActive() && voice->hold().isOnChannel (channel))
                    voice->renderNextBlock (runView, 0, count);
            for (auto& voice : fadingVoices)
                if (voice->isSounding() && voice->hold().isOnChannel (channel))
                    voice->renderNextBlock (runView, 0, count);
            partMixer.mixPart (channel, output, startSample + done, count);
        }
        done += count;
    }
    sfzState.advanceClock (numSamples);
}

// Called between the parts of a block, so a controller takes effect at its
// own sample: the channel's state is updated first, then the notes hear of
// it. A note-on at velocity 0 is a note-off.
void VoicePool::handleMidiEvent (const juce::MidiMessage& message) noexcept
{
    const juce::ScopedLock sl (lock);
    if (message.isSysEx())
    {
        handleSystemExclusive (message.getRawData(), message.getRawDataSize());
        return;
    }
    if (channelStates != nullptr)
        channelStates->handle (message.getRawData(), message.getRawDataSize());
    if (partsMode.load())
        handlePartMessage (message);

    const int channel = message.getChannel();
    if (message.isNoteOn())
    {
        noteOn (channel, message.getNoteNumber(), message.getFloatVelocity());
    }
    else if (message.isNoteOff())
    {
        noteOff (channel, message.getNoteNumber(), true);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        allNotesOff (channel, true);
    }
    else if (message.isPitchWheel())
    {
        const int wheel = message.getPitchWheelValue();
        lastPitchWheelValues[channelIndex (channel)] = wheel;
        handlePitchWheel (channel, wheel);
    }
    else if (message.isController())
    {
        handleController (channel, message.getControllerNumber(), message.getControllerValue());
    }
}

// Parts mode's own messages: each channel's bank select, program change
// and reverb send, and the system messages that reset every part or make a
// part a drum part.
void VoicePool::handlePartMessage (const juce::MidiMessage& message) noexcept
{
    const int channel = message.getChannel();
    if (message.isController())
    {
        if (message.getControllerNumber() == 0)
            partPrograms.bankSelect (channel, message.getControllerValue());
        else if (message.getControllerNumber() == 91)
            partMixer.setSend (channel, message.getControllerValue());
    }
    else if (message.isProgramChange() && bank != nullptr)
    {
        if (partPrograms.programChange (*bank, channel, message.getProgramChangeNumber()))
            partSelectionChanged.store (true);
    }
}

void VoicePool::handleSystemExclusive (const uint8_t* data, int numBytes) noexcept
{
    const juce::ScopedLock sl (lock);
    // The channels' own (tunings) in either mode; the parts' only in theirs.
    if (channelStates != nullptr)
        channelStates->handle (data, numBytes);
    if (! partsMode.load())
        return;

    const auto sysEx = SystemExclusive::read (data, numBytes);
    if (sysEx.kind == SystemExclusive::Kind::reset)
        resetAllParts();
    else if (sysEx.kind == SystemExclusive::Kind::rhythmPart && bank != nullptr && PartPrograms::hasBanks (*bank)
             && partPrograms.setDrums (*bank, sysEx.channel, sysEx.drums))
        partSelectionChanged.store (true);
}

// What peers do on a system reset: every part's program, controllers,
// pedals and wheel back to their power-on state. Notes sound on.
void VoicePool::resetAllParts() noexcept
{
    partPrograms.reset (bank.get());
    partSelectionChanged.store (true);
    partMixer.resetSends();
    portamento.reset (0);
    if (channelStates != nullptr)
        channelStates->resetToPowerOn();

    for (int channel = 1; channel <= 16; ++channel)
    {
        handleSustainPedal (channel, false);
        handleSostenutoPedal (channel, false);
    }
    lastPitchWheelValues.fill (0x2000);
    handlePitchWheel (0, 0x2000);
}

void VoicePool::noteOn (int midiChannel, int midiNoteNumber, float velocity) noexcept
{
    const juce::ScopedLock sl (lock);

    releaseSameNote (midiChannel, midiNoteNumber);
    if (bank == nullptr)
        return;

    const auto& rules = bank->noteRules;
    const auto& regions = bank->regionsForPreset (presetFor (midiChannel));
    const int midiVel = midiVelocity (velocity);
    if (rules.sfzNoteRules)
    {
        sfzState.follow (regions);
        // A keyswitch chooses what later notes play and sounds nothing itself.
        if (isSfzKeyswitch (regions, midiNoteNumber))
        {
            sfzState.pressKeyswitch (midiNoteNumber);
            sfzState.keyDown (midiChannel, midiNoteNumber, midiVel);
            return;
        }
    }

    const auto* state = channelStates != nullptr ? &channelStates->channel (midiChannel) : nullptr;
    const int glideFrom = portamento.noteOn (midiChannel, midiNoteNumber, state);

    auto layers = chooseRegions (regions, midiNoteNumber, midiVel, rules.reachBeyondEdges);
    if (channelStates != nullptr)
        keepLayersInControllerRange (layers, channelStates->channel (midiChannel));
    if (rules.sfzNoteRules)
    {
        SfzNoteMoment moment;
        moment.channel = midiChannel;
        moment.key = midiNoteNumber;
        moment.pitchWheel = channelStates != nullptr ? channelStates->channel (midiChannel).pitchWheel() - ChannelState::wheelCentre : 0;
        moment.random = sfzState.nextRandom();
        keepSfzLayersThatSound (layers, regions, moment, sfzState);
        sfzState.keyDown (midiChannel, midiNoteNumber, midiVel);
    }

    startLayers (layers, { bank, midiChannel, midiNoteNumber, velocity, false, glideFrom });
}

// A note still ringing on the key (held by a pedal, or in its release) is
// released before the key sounds again.
void VoicePool::releaseSameNote (int midiChannel, int midiNoteNumber)
{
    for (auto& voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->hold().isOnChannel (midiChannel))
            voice->stopNote (true);
}

// Release-trigger regions answer the key going up, at the velocity its
// note-on had; a held sustain pedal keeps "release" ones back until it lifts.
void VoicePool::noteOff (int midiChannel, int midiNoteNumber, bool allowTailOff) noexcept
{
    const juce::ScopedLock sl (lock);

    portamento.noteOff (midiChannel, midiNoteNumber);
    for (auto& voice : voices)
    {
        auto& hold = voice->hold();
        if (hold.note != midiNoteNumber || ! hold.isOnChannel (midiChannel))
            continue;

        hold.keyDown = false;
        if (! (hold.sustainPedalDown || hold.sostenutoPedalDown))
            voice->stopNote (allowTailOff);
    }

    if (! sfzState.isKeyDown (midiChannel, midiNoteNumber))
        return;
    sfzState.keyUp (midiChannel, midiNoteNumber);

    const bool sustained = sustainPedals[channelIndex (midiChannel)].down;
    triggerReleaseRegions (midiChannel, midiNoteNumber, SfzNoteMoment::Kind::noteOff, sustained);
    if (sustained)
        sfzState.holdRelease (midiChannel, midiNoteNumber, true);
}

void VoicePool::allNotesOff (int midiChannel, bool allowTailOff) noexcept
{
    const juce::ScopedLock sl (lock);

    for (auto& voice : voices)
        if (midiChannel <= 0 || voice->hold().isOnChannel (midiChannel))
            voice->stopNote (allowTailOff);

    for (auto& pedal : sustainPedals)
        pedal.holdsNewNotes = false;
}

// A voice that follows its channel's state reads the wheel there; the
// others are told here.
void VoicePool::handlePitchWheel (int midiChannel, int wheelValue) noexcept
{
    const juce::ScopedLock sl (lock);

    for (auto& voice : voices)
        if (midiChannel <= 0 || voice->hold().isOnChannel (midiChannel))
            voice->pitchWheelMoved (wheelValue);
}

// Reset all controllers sets the pedals to 0 as MIDI's recommended practice
// says, so the notes they held are released like on a pedal lift. Other
// controllers act on the voices through the channel state alone.
void VoicePool::handleController (int midiChannel, int controllerNumber, int controllerValue) noexcept
{
    const juce::ScopedLock sl (lock);

    if (controllerNumber == 84)
        portamento.controlKey (midiChannel, controllerValue);

    if (controllerNumber == 121)
    {
        portamento.reset (midiChannel);
        handleSustainPedal (midiChannel, false);
        handleSostenutoPedal (midiChannel, false);
    }

    if (controllerNumber == 64)
        handleSustainPedal (midiChannel, controllerValue >= 64);
    else if (controllerNumber == 66)
        handleSostenutoPedal (midiChannel, controllerValue >= 64);
}

void VoicePool::handleSustainPedal (int midiChannel, bool isDown) noexcept
{
    const juce::ScopedLock sl (lock);
    auto& pedal = sustainPedals[channelIndex (midiChannel)];

    if (isDown)
    {
        pedal.holdsNewNotes = true;
        for (auto& voice : voices)
            if (voice->hold().isOnChannel (midiChannel) && voice->hold().keyDown)
                voice->hold().sustainPedalDown = true;
    }
    else
    {
        for (auto& voice : voices)
        {
            auto& hold = voice->hold();
            if (! hold.isOnChannel (midiChannel))
                continue;

            hold.sustainPedalDown = false;
            if (! (hold.keyDown || hold.sostenutoPedalDown))
                voice->stopNote (true);
        }
        pedal.holdsNewNotes = false;
    }

    pedal.down = isDown;
    if (isDown)
        return;

    for (int key = 0; key < SfzPlayState::numKeys; ++key)
    {
        if (sfzState.isReleaseHeld (midiChannel, key))
        {
            sfzState.holdRelease (midiChannel, key, false);
            triggerReleaseRegions (midiChannel, key, SfzNoteMoment::Kind::pedalUp, false);
        }
    }
}

void VoicePool::handleSostenutoPedal (int midiChannel, bool isDown) noexcept
{
    const juce::ScopedLock sl (lock);

    auto& pedalDown = sostenutoDown[channelIndex (midiChannel)];
    if (pedalDown == isDown)
        return;
    pedalDown = isDown;

    for (auto& voice : voices)
    {
        auto& hold = voice->hold();
        if (! hold.isOnChannel (midiChannel))
            continue;

        if (isDown)
        {
            hold.sostenutoPedalDown = hold.keyDown;
        }
        else if (hold.sostenutoPedalDown)
        {
            hold.sostenutoPedalDown = false;
            if (! (hold.keyDown || hold.sustainPedalDown))
                voice->stopNote (true);
        }
    }
}

void VoicePool::triggerReleaseRegions (int midiChannel, int midiNoteNumber, SfzNoteMoment::Kind kind, bool sustained)
{
    if (bank == nullptr || ! bank->noteRules.sfzNoteRules)
        return;

    const auto& regions = bank->regionsForPreset (presetFor (midiChannel));
    sfzState.follow (regions);
    if (isSfzKeyswitch (regions, midiNoteNumber))
        return;
    const int midiVel = sfzState.noteOnVelocity (midiChannel, midiNoteNumber);
    auto layers = chooseRegions (regions, midiNoteNumber, midiVel, bank->noteRules.reachBeyondEdges);
    if (channelStates != nullptr)
        keepLayersInControllerRange (layers, channelStates->channel (midiChannel));

    SfzNoteMoment moment;
    moment.kind = kind;
    moment.sustained = sustained;
    moment.channel = midiChannel;
    moment.key = midiNoteNumber;
    moment.pitchWheel = channelStates != nullptr ? channelStates->channel (midiChannel).pitchWheel() - ChannelState::wheelCentre : 0;
    moment.random = sfzState.nextRandom();
    keepSfzLayersThatSound (layers, regions, moment, sfzState);

    startLayers (layers, { bank, midiChannel, midiNoteNumber, (float) midiVel / 127.0f, true });
}

void VoicePool::startLayers (NoteLayers& layers, const NoteStart& start)
{
    const bool sfz = start.bank->noteRules.sfzNoteRules;
    if (sfz)
        limitSfzPolyphony (layers, start.note, start.velocity);
    if (layers.count == 0)
        return;

    cutExclusiveClasses (layers, start.channel);
    if (sfz)
        chokeGroups (layers);

    const int voicesNeeded = std::min (layers.count, getNumVoices());
    makeRoomFor (voicesNeeded);

    // All voices of the note start here, before any of them renders, so
    // they begin on the same output sample.
    const auto serial = ++lastNoteSerial;
    const auto* channel = channelStates != nullptr ? &channelStates->channel (start.channel) : nullptr;
    std::array<SfzNoteDraws, NoteLayers::capacity> draws;
    for (int i = 0; i < voicesNeeded; ++i)
    {
        auto* voice = freeVoice();
        if (voice == nullptr)
            break;

        const auto& layer = layers.layers[(size_t) i];
        const auto sfzStart = sfz ? sfzNoteStart (layers, i, start, draws.data()) : SfzNoteStart {};
        voice->assign (*layer.region, *layer.pitch, start.bank, serial, channel, sfzStart);
        startVoice (*voice, start.channel, start.note, start.velocity);
        if (start.glideFromKey != PortamentoKeys::noKey && channel != nullptr)
            startGlide (*voice, *layer.pitch, start, *channel);

        if (start.releaseTrigger)
        {
            // Its key is already up: a looping one would never end, so it
            // goes straight to its release.
            voice->hold().keyDown = false;
            if ((layer.region->loopMode & 1) != 0)
                voice->stopNote (true);
        }
    }
}

// A new note is held by the sustain pedal if the pedal holds new notes, by
// the sostenuto pedal only once it is pressed again.
void VoicePool::startVoice (OrchestraVoice& voice, int midiChannel, int midiNoteNumber, float velocity) noexcept
{
    const auto index = channelIndex (midiChannel);
    voice.setOffline (offline.load (std::memory_order_relaxed));
    voice.startNote (midiChannel, midiNoteNumber, velocity, sustainPedals[index].holdsNewNotes, lastPitchWheelValues[index]);
}

// The glide covers the distance between the two keys' pitches as the
// region tunes its keys: none for a region that plays every key alike.
void VoicePool::startGlide (OrchestraVoice& voice, const Region& pitchSource, const NoteStart& start, const ChannelState& channel) noexcept
{
    if (pitchSource.synthesis.fixedKey >= 0)
        return;
    const double cents = (start.glideFromKey - start.note) * (double) pitchSource.keytrack;
    voice.glideFrom (cents, PortamentoKeys::glideSeconds (channel));
}

// The two sides of a stereo recording share their random draws.
SfzNoteStart VoicePool::sfzNoteStart (const NoteLayers& layers, int index, const NoteStart& start, SfzNoteDraws* draws)
{
    const auto& layer = layers.layers[(size_t) index];
    int partner = -1;
    for (int j = 0; j < index && partner < 0; ++j)
        if (layer.region->stereoPair != 0 && layers.layers[(size_t) j].pitch == layer.pitch)
            partner = j;
    draws[index] = partner >= 0 ? draws[partner] : SfzNoteDraws::draw (sfzState);

    SfzNoteInput input;
    input.key = start.note;
    input.velocity = midiVelocity (start.velocity);
    input.channel = channelStates != nullptr ? &channelStates->channel (start.channel) : nullptr;
    input.releaseTrigger = start.releaseTrigger;
    input.secondsHeld = start.releaseTrigger ? sfzState.secondsHeld (start.channel, start.note, getSampleRate()) : 0.0;
    input.sampleRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    return shapeSfzNote (*layer.region, input, draws[index]);
}

// A region of a group silences the sounding regions it names with off_by:
// fast ones fade out within a few milliseconds, normal ones take their
// release.
void VoicePool::chokeGroups (const NoteLayers& layers)
{
    for (int i = 0; i < layers.count; ++i)
    {
        const auto group = layers.layers[(size_t) i].region->sfz().group;
        if (group == 0)
            continue;

        for (int v = 0; v < getNumVoices(); ++v)
        {
            auto* voice = voices[(size_t) v].get();
            const auto* region = voice->currentRegion();
            if (! voice->isVoiceActive() || region == nullptr || region->sfz().offBy != group)
                continue;

            if (region->sfz().offMode == SfzOffMode::fast)
                fadeOutOnItsPart (*voice);
            else
                voice->releaseEvenIfOneShot();
        }
    }
}

// polyphony limits the notes sounding a group, note_polyphony those of one
// key in it; the oldest give way. With note_selfmask on, a note only takes
// notes of its key that were played no louder, and gives up when there are
// none. Counted in notes, so both sides of a stereo recording count once.
void VoicePool::limitSfzPolyphony (NoteLayers& layers, int note, float velocity)
{
    int kept = 0;
    for (int i = 0; i < layers.count; ++i)
    {
        const auto& extras = layers.layers[(size_t) i].region->sfz();
        bool plays = true;
        uint64_t oldest = 0;

        if (extras.notePolyphony >= 0)
        {
            const float louderThan = extras.noteSelfmask ? velocity : 2.0f;
            while (notesOfGroup (extras.group, note, 2.0f, nullptr) >= std::max (1, extras.notePolyphony) && plays)
            {
                plays = notesOfGroup (extras.group, note, louderThan, &oldest) > 0;
                if (plays)
                    takeNote (oldest);
            }
        }
        if (extras.polyphony >= 0)
            while (notesOfGroup (extras.group, -1, 2.0f, &oldest) >= std::max (1, extras.polyphony))
                takeNote (oldest);

        if (plays)
            layers.layers[(size_t) kept++] = layers.layers[(size_t) i];
    }
    layers.count = kept;
}

// How many notes sound regions of the group (on the key, unless -1) at a
// velocity of at most `atMostVelocity`, and the oldest of them.
int VoicePool::notesOfGroup (int64_t group, int key, float atMostVelocity, uint64_t* oldest) const
{
    auto counts = [&] (int v)
    {
        const auto* voice = voices[(size_t) v].get();
        const auto* region = voice->currentRegion();
        return voice->isVoiceActive() && region != nullptr && region->sfz().group == group
               && (key < 0 || voice->getCurrentlyPlayingNote() == key) && voice->noteVelocity() <= atMostVelocity;
    };

    int count = 0;
    uint64_t oldestSerial = std::numeric_limits<uint64_t>::max();
    for (int v = 0; v < getNumVoices(); ++v)
    {
        if (! counts (v))
            continue;
        const auto serial = voices[(size_t) v].get()->noteSerial();
        bool seen = false;
        for (int w = 0; w < v && ! seen; ++w)
            seen = counts (w) && voices[(size_t) w].get()->noteSerial() == serial;
        count += seen ? 0 : 1;
        oldestSerial = std::min (oldestSerial, serial);
    }
    if (oldest != nullptr)
        *oldest = oldestSerial;
    return count;
}

// A region of an exclusive class (a closed and an open hi-hat) silences the
// notes already sounding a region of the same class, every voice of them,
// without release. The new note's own voices are not started yet.
//
// In parts mode the class belongs to a part: a drum kit on another channel
// keeps its hi-hat.
void VoicePool::cutExclusiveClasses (const NoteLayers& layers, int midiChannel)
{
    const bool anyChannel = ! partsMode.load();
    for (int i = 0; i < layers.count; ++i)
    {
        const int exclusiveClass = layers.layers[(size_t) i].region->exclusiveClass;
        if (exclusiveClass <= 0)
            continue;

        for (int v = 0; v < getNumVoices(); ++v)
        {
            const auto* voice = voices[(size_t) v].get();
            const auto* region = voice->currentRegion();
            if (voice->isVoiceActive() && region != nullptr && region->exclusiveClass == exclusiveClass
                && (anyChannel || voice->hold().isOnChannel (midiChannel)))
                stopNoteAtOnce (voice->noteSerial());
        }
    }
}

void VoicePool::stopNoteAtOnce (uint64_t noteSerial)
{
    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = voices[(size_t) v].get();
        if (voice->isVoiceActive() && voice->noteSerial() == noteSerial)
            voice->stopImmediately();
    }
}

void VoicePool::makeRoomFor (int voicesNeeded)
{
    while (freeVoiceCount() < voicesNeeded)
    {
        const auto serial = partsMode.load() ? noteToTakeFairly() : noteToTake();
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
        const auto* voice = voices[(size_t) v].get();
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

// Parts share the voices: a note whose key is up goes first, as in
// noteToTake; else the part holding the most voices beyond its fair share
// (the voices divided among the parts sounding, the asking one included)
// gives up its oldest note. The share is the same for every part, so that
// part is simply the one holding the most; of two holding as many, the one
// with the older note.
uint64_t VoicePool::noteToTakeFairly() const
{
    constexpr auto none = std::numeric_limits<uint64_t>::max();
    uint64_t oldestReleased = none;
    std::array<int, 16> held {};
    std::array<uint64_t, 16> oldest;
    oldest.fill (none);

    for (const auto& voice : voices)
    {
        if (! voice->isVoiceActive())
            continue;
        if (voice->isPlayingButReleased())
            oldestReleased = std::min (oldestReleased, voice->noteSerial());
        const auto part = channelIndex (voice->hold().channel);
        ++held[part];
        oldest[part] = std::min (oldest[part], voice->noteSerial());
    }
    if (oldestReleased != none)
        return oldestReleased;

    size_t taker = 0;
    for (size_t part = 1; part < held.size(); ++part)
        if (held[part] > held[taker] || (held[part] == held[taker] && oldest[part] < oldest[taker]))
            taker = part;
    return oldest[taker] != none ? oldest[taker] : 0;
}

// Every voice of the note, never part of it: a stereo pair loses both sides.
void VoicePool::takeNote (uint64_t noteSerial)
{
    for (int v = 0; v < getNumVoices(); ++v)
    {
        auto* voice = voices[(size_t) v].get();
        if (voice->isVoiceActive() && voice->noteSerial() == noteSerial)
            fadeOutOnItsPart (*voice);
    }
}

// The fading voice keeps the taken note's channel (not its note: it is no
// longer the pool's to end), so parts mode renders it on its part.
void VoicePool::fadeOutOnItsPart (OrchestraVoice& taken)
{
    const int channel = taken.hold().channel;
    auto& fading = fadeVoiceFor();
    fading.fadeOutFrom (taken, stealFadeSeconds);
    fading.hold().channel = channel;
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
        if (! voices[(size_t) v].get()->isVoiceActive())
            return voices[(size_t) v].get();

    return nullptr;
}

int VoicePool::freeVoiceCount() const
{
    return getNumVoices() - countActiveVoices();
}

void VoicePool::setInterpolation (Interpolation interpolation)
{
    // The table is made before the lock, so that the audio thread never
    // waits for it.
    if (interpolation == Interpolation::sinc)
        SincKernel::table();

    const juce::ScopedLock sl (lock);
    for (auto& voice : voices)
        voice->setInterpolation (interpolation);
    for (auto& voice : fadingVoices)
        voice->setInterpolation (interpolation);
}

int VoicePool::activeVoiceCount() const
{
    const juce::ScopedLock sl (lock);
    return countActiveVoices();
}

int VoicePool::countActiveVoices() const
{
    int active = 0;
    for (const auto& voice : voices)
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

    for (auto& voice : voices)
        voice->stopNote (false);
    for (auto& voice : fadingVoices)
        voice->stopImmediately();
}
} // namespace quenvar
