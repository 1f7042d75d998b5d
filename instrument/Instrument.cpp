#include "Instrument.h"

#include "banks/DefaultInstrument.h"
#include "banks/sfz/SfzInstrumentBuilder.h"

namespace quenvar
{
namespace
{
int clampedIndex (const SF2File& bank, int index) noexcept
{
    return juce::jlimit (0, std::max ((int) bank.presets.size() - 1, 0), index);
}
} // namespace

Instrument::Instrument (const LiveParameters& liveParameters, int polyphony, Interpolation interpolation) :
    parameters (liveParameters),
    pool (&parameters[Parameter::attack], &parameters[Parameter::release], &parameters[Parameter::transpose], polyphony, interpolation)
{
    pool.followChannels (channelStates);
}

void Instrument::prepare (double sampleRate, int maximumBlockSize)
{
    pool.getPartMixer().prepare (maximumBlockSize);
    pool.setCurrentPlaybackSampleRate (sampleRate);
    reverb.prepare (sampleRate);
    limiter.prepare (sampleRate);
    limiterRunning = false;
}

// The old bank is let go here, on the caller's thread: the voices that held
// it have stopped.
void Instrument::setBank (std::shared_ptr<SF2File> bank, const juce::String& defaultInstrumentName)
{
    jassert (bank != nullptr);
    const juce::ScopedLock lock (bankLock);

    pool.stopAllVoicesAtOnce();
    const auto old = pool.currentBank();
    const bool differentBank = old == nullptr || old->path != bank->path;

    auto selection = clampedIndex (*bank, pool.selectedPreset());
    if (differentBank)
        selection = applyDefaultInstrument (bank->presets, defaultInstrumentName, selection);
    programChangeBank = bank.get();
    pool.setBank (std::move (bank), selection);
}

std::shared_ptr<SF2File> Instrument::getBank() const
{
    return pool.currentBank();
}

int Instrument::getSelectedPreset() const noexcept
{
    return pool.selectedPreset();
}

void Instrument::selectPreset (int index)
{
    const juce::ScopedLock lock (bankLock);
    if (const auto bank = pool.currentBank())
        pool.selectPreset (clampedIndex (*bank, index));
}

// The bank cannot change while the lock is held, and the pool keeps it
// alive: nothing is copied, locked or freed here beyond the lock itself.
bool Instrument::selectMidiProgram (int program, int bankNumber) noexcept
{
    const juce::ScopedLock lock (bankLock);

    const auto* bank = programChangeBank;
    if (bank == nullptr)
        return false;

    const auto& presets = bank->presets;
    int index = -1;

    for (size_t i = 0; i < presets.size() && index < 0; ++i)
        if (presets[i].program == program && presets[i].bank == bankNumber)
            index = (int) i;

    if (index < 0)
    {
        if (program >= (int) presets.size())
            return false;
        index = program;
    }

    pool.selectPreset (clampedIndex (*bank, index));
    return true;
}

bool Instrument::buildSelectedInstrument()
{
    return buildInstrument (getSelectedPreset());
}

bool Instrument::buildInstrument (int index)
{
    const auto bank = getBank();
    if (bank == nullptr || bank->sfz == nullptr)
        return false;

    // Read as unsigned, a negative selection is simply out of range.
    const auto selected = (unsigned int) index;
    auto& store = *bank->sfz;
    if (selected >= (unsigned int) store.numInstruments() || store.builtList ((int) selected) != nullptr)
        return false;

    return buildSfzInstrument (store, (int) selected);
}

bool Instrument::buildPartInstruments()
{
    if (! isPartsMode())
        return buildSelectedInstrument();

    bool built = false;
    for (int channel = 1; channel <= PartMixer::numParts; ++channel)
        built = buildInstrument (getPartPreset (channel)) || built;
    return built;
}

void Instrument::setPartsMode (bool on)
{
    const juce::ScopedLock lock (bankLock);
    pool.setPartsMode (on);
}

bool Instrument::isPartsMode() const noexcept
{
    return pool.isPartsMode();
}

int Instrument::getPartPreset (int channel) const noexcept
{
    return pool.partPreset (channel);
}

void Instrument::selectPartPreset (int channel, int index)
{
    const juce::ScopedLock lock (bankLock);
    if (const auto bank = pool.currentBank())
        pool.selectPartPreset (channel, clampedIndex (*bank, index));
}

void Instrument::setPartMuted (int channel, bool muted) noexcept
{
    pool.getPartMixer().setMuted (channel, muted);
}

bool Instrument::isPartMuted (int channel) const noexcept
{
    return pool.getPartMixer().isMuted (channel);
}

void Instrument::setPartSolo (int channel, bool solo) noexcept
{
    pool.getPartMixer().setSolo (channel, solo);
}

bool Instrument::isPartSolo (int channel) const noexcept
{
    return pool.getPartMixer().isSolo (channel);
}

float Instrument::takePartPeak (int channel) noexcept
{
    return pool.getPartMixer().takePeak (channel);
}

bool Instrument::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    // In one-instrument mode every program change of the block is applied
    // before rendering, so a note earlier in the block already plays the new
    // instrument; parts follow theirs at their own samples, in the pool.
    const bool parts = pool.isPartsMode();
    if (parts)
        pool.getPartMixer().clearSendBus (buffer.getNumSamples());
    const bool selected = parts ? false : scanProgramChanges (midi);
    pool.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    if (parts && buffer.getNumChannels() >= 2)
        addRoom (buffer);
    else if (buffer.getNumChannels() >= 2)
        reverb.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(),
                        parameters[Parameter::reverbSize].load(), parameters[Parameter::reverbMix].load());

    // applyGain leaves a buffer that nothing was written into untouched.
    buffer.applyGain (juce::Decibels::decibelsToGain (parameters[Parameter::gain].load()));
    limit (buffer);
    return parts ? pool.takePartSelectionChange() : selected;
}

// Turned on again, the limiter starts from silence rather than from what it
// held when it was turned off.
void Instrument::limit (juce::AudioBuffer<float>& buffer) noexcept
{
    const bool on = limiterOn.load();
    if (on && ! limiterRunning)
        limiter.reset();
    limiterRunning = on;
    if (on)
        limiter.process (buffer);
}

// A block longer than the send bus sends only its beginning to the room.
void Instrument::addRoom (juce::AudioBuffer<float>& buffer) noexcept
{
    auto& send = pool.getPartMixer().getSendBus();
    reverb.addRoomOfSend (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), send.getWritePointer (0),
                          send.getWritePointer (1), send.getNumSamples(), parameters[Parameter::reverbSize].load(),
                          parameters[Parameter::reverbMix].load());
}

// Bank select is shared by all channels: only the status nibble counts.
bool Instrument::scanProgramChanges (const juce::MidiBuffer& midi) noexcept
{
    bool selected = false;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 2)
            continue;

        const int kind = data[0] & 0xf0;
        const int first = data[1] & 0x7f;

        if (kind == 0xb0 && metadata.numBytes >= 3)
        {
            const int value = data[2] & 0x7f;
            if (first == 0)
                midiBank.store ((midiBank.load() & 0x7f) | (value << 7));
            else if (first == 32)
                midiBank.store ((midiBank.load() & 0x3f80) | value);
        }
        else if (kind == 0xc0)
        {
            selected = selectMidiProgram (first, midiBank.load()) || selected;
        }
    }
    return selected;
}
} // namespace quenvar
