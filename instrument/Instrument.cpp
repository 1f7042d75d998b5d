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

void Instrument::prepare (double sampleRate)
{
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

// The bank cannot change while the lock is held, so the copy taken here is
// never the last one: the audio thread frees nothing.
bool Instrument::selectMidiProgram (int program, int bankNumber) noexcept
{
    const juce::ScopedLock lock (bankLock);

    const auto bank = pool.currentBank();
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
    const auto bank = getBank();
    if (bank == nullptr || bank->sfz == nullptr)
        return false;

    // Read as unsigned, a negative selection is simply out of range.
    const auto selected = (unsigned int) getSelectedPreset();
    auto& store = *bank->sfz;
    if (selected >= (unsigned int) store.numInstruments() || store.builtList ((int) selected) != nullptr)
        return false;

    return buildSfzInstrument (store, (int) selected);
}

bool Instrument::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    // Every program change of the block is applied before rendering, so a
    // note earlier in the block already plays the new instrument.
    const bool selected = scanProgramChanges (midi);
    pool.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    if (buffer.getNumChannels() >= 2)
        reverb.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(),
                        parameters[Parameter::reverbSize].load(), parameters[Parameter::reverbMix].load());

    // applyGain leaves a buffer that nothing was written into untouched.
    buffer.applyGain (juce::Decibels::decibelsToGain (parameters[Parameter::gain].load()));
    limit (buffer);
    return selected;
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
