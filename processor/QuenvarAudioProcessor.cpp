#include "QuenvarAudioProcessor.h"

#include "../language/Language.h"
#include "../voice/OrchestraVoice.h"
#include "ParameterLayout.h"

namespace quenvar
{
// The language must be settled before the bus and parameter names are made,
// and the bus is made by the base class, so the reading happens here.
juce::AudioProcessor::BusesProperties QuenvarAudioProcessor::outputBusInCurrentLanguage()
{
    refreshLanguage();
    return BusesProperties().withOutput (tr ("Salida"), juce::AudioChannelSet::stereo(), true);
}

QuenvarAudioProcessor::QuenvarAudioProcessor()
    : juce::AudioProcessor (outputBusInCurrentLanguage()),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    gainValue = parameters.getRawParameterValue ("gain");
    attackValue = parameters.getRawParameterValue ("attack");
    releaseValue = parameters.getRawParameterValue ("release");
    reverbMixValue = parameters.getRawParameterValue ("reverbMix");
    reverbSizeValue = parameters.getRawParameterValue ("reverbSize");
    transposeValue = parameters.getRawParameterValue ("transpose");

    addVoicesAndPlaceholderSound();
}

QuenvarAudioProcessor::~QuenvarAudioProcessor() = default;

void QuenvarAudioProcessor::addVoicesAndPlaceholderSound()
{
    constexpr int numVoices = 64;
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new OrchestraVoice (attackValue, releaseValue, transposeValue));

    // The synthesiser always holds one sound; until a bank loads it has no
    // bank and its notes are silent. It is not the current sound.
    synth.addSound (new OrchestraSound());
}

const juce::String QuenvarAudioProcessor::getName() const
{
    return "Velmora Orchestra";
}

void QuenvarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    reverb.setSampleRate (sampleRate);
}

void QuenvarAudioProcessor::releaseResources() {}

void QuenvarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    buffer.clear();
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // Every program change of the block is applied before rendering, so a
    // note earlier in the block already plays the new instrument.
    scanBankAndProgramChanges (midi);
    synth.renderNextBlock (buffer, midi, 0, numSamples);

    if (buffer.getNumChannels() >= 2)
        applyReverb (buffer);

    // applyGain leaves a buffer that nothing was written into untouched.
    buffer.applyGain (juce::Decibels::decibelsToGain (gainValue->load()));
}

void QuenvarAudioProcessor::scanBankAndProgramChanges (const juce::MidiBuffer& midi)
{
    // Bank select is shared by all channels: only the status nibble counts.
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
            selectMidiProgram (first, midiBank.load());
        }
    }
}

void QuenvarAudioProcessor::applyReverb (juce::AudioBuffer<float>& buffer)
{
    juce::Reverb::Parameters settings;
    settings.roomSize = reverbSizeValue->load();
    settings.damping = 0.5f;
    settings.wetLevel = reverbMixValue->load();
    settings.dryLevel = 1.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;

    reverb.setParameters (settings);
    reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void QuenvarAudioProcessor::selectMidiProgram (int program, int bank)
{
    const juce::ScopedLock lock (bankLock);

    if (currentBank == nullptr)
        return;

    const auto& presets = currentBank->presets;
    int index = -1;

    for (size_t i = 0; i < presets.size() && index < 0; ++i)
        if (presets[i].program == program && presets[i].bank == bank)
            index = (int) i;

    if (index < 0)
    {
        if (program >= (int) presets.size())
            return;
        index = program;
    }

    storeSelection (clampedIndex (index));
    midiSelectionChanged.post();
}

int QuenvarAudioProcessor::clampedIndex (int index) const
{
    const int last = currentBank != nullptr ? std::max ((int) currentBank->presets.size() - 1, 0) : 0;
    return juce::jlimit (0, last, index);
}

// The caller holds bankLock.
void QuenvarAudioProcessor::storeSelection (int index)
{
    currentPreset.store (index);
    if (currentSound != nullptr)
        currentSound->presetIndex.store (index);
}

void QuenvarAudioProcessor::selectPreset (int index)
{
    {
        const juce::ScopedLock lock (bankLock);
        if (currentBank != nullptr)
            storeSelection (clampedIndex (index));
    }
    sendChangeMessage();
}

std::shared_ptr<SF2File> QuenvarAudioProcessor::getCurrentBank() const
{
    const juce::ScopedLock lock (bankLock);
    return currentBank;
}

void QuenvarAudioProcessor::installBankForTesting (std::shared_ptr<SF2File> bank)
{
    suspendProcessing (true);
    {
        const juce::ScopedLock lock (bankLock);

        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<OrchestraVoice*> (synth.getVoice (i)))
                voice->stopNote (0.0f, false);

        synth.clearSounds();
        currentSound = new OrchestraSound (bank, &synth);
        synth.addSound (currentSound.get());
        currentBank = std::move (bank);

        storeSelection (clampedIndex (currentPreset.load()));
    }
    suspendProcessing (false);
    sendChangeMessage();
}

double QuenvarAudioProcessor::getTailLengthSeconds() const
{
    return 30.0;
}

bool QuenvarAudioProcessor::acceptsMidi() const
{
    return true;
}

bool QuenvarAudioProcessor::producesMidi() const
{
    return false;
}

bool QuenvarAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* QuenvarAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QuenvarAudioProcessor::hasEditor() const
{
    return true;
}

int QuenvarAudioProcessor::getNumPrograms()
{
    const juce::ScopedLock lock (bankLock);
    return currentBank != nullptr ? std::max ((int) currentBank->presets.size(), 1) : 1;
}

int QuenvarAudioProcessor::getCurrentProgram()
{
    return currentPreset.load();
}

void QuenvarAudioProcessor::setCurrentProgram (int index)
{
    selectPreset (index);
}

const juce::String QuenvarAudioProcessor::getProgramName (int index)
{
    const juce::ScopedLock lock (bankLock);

    if (currentBank == nullptr || ! juce::isPositiveAndBelow (index, (int) currentBank->presets.size()))
        return {};

    // Banks other than 0 (drum kits, variations) carry their number, so that
    // equal names stay apart.
    const auto& entry = currentBank->presets[(size_t) index];
    return entry.bank != 0 ? juce::String (entry.bank) + ":" + entry.name : entry.name;
}

void QuenvarAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuenvarAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void QuenvarAudioProcessor::setStateInformation (const void*, int) {}

bool QuenvarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
} // namespace quenvar
