#pragma once

#include "../banks/OrchestraSound.h"
#include "../banks/SF2File.h"
#include "DeferredChangeMessage.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

namespace quenvar
{
// The instrument: parameters, keyboard state, synthesiser, current bank and
// reverb. The standalone wrapper and plug-in hosts create it through
// createPluginFilter().
class QuenvarAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster
{
public:
    QuenvarAudioProcessor();
    ~QuenvarAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The MIDI program-change rule: the first instrument with this program
    // and bank number, else the program number taken as a list position;
    // nothing when neither exists. Called from processBlock; listeners hear
    // of a selection through a change message shortly afterwards.
    void selectMidiProgram (int program, int bank);

    // Selects an instrument by list position, clamped into the list, and
    // tells the listeners (also when no bank is loaded).
    void selectPreset (int index);

    // The loaded bank, or null; the copy keeps it alive while it is held.
    std::shared_ptr<SF2File> getCurrentBank() const;

    // INTERIM, until bank loading from files exists: makes an already read
    // bank the current one, swapped in exactly as a load swaps it (voices
    // cut, new sound, selection clamped, listeners told). Tests and the
    // benchmark use it; nothing else should.
    void installBankForTesting (std::shared_ptr<SF2File> bank);

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    // (the download worker and the SFZ instrument loader go here, in this
    // order, so that the loader is stopped before the synthesiser and the
    // bank it reads go away)

    // The 64 voices and always exactly one sound.
    juce::Synthesiser synth;

private:
    static BusesProperties outputBusInCurrentLanguage();

    void addVoicesAndPlaceholderSound();
    void scanBankAndProgramChanges (const juce::MidiBuffer& midi);
    void applyReverb (juce::AudioBuffer<float>& buffer);
    int clampedIndex (int index) const;
    void storeSelection (int index);

    juce::CriticalSection bankLock;
    std::shared_ptr<SF2File> currentBank;
    OrchestraSound::Ptr currentSound;
    std::atomic<int> currentPreset { 0 };
    std::atomic<int> midiBank { 0 };
    juce::Reverb reverb;

    std::atomic<float>* gainValue = nullptr;
    std::atomic<float>* attackValue = nullptr;
    std::atomic<float>* releaseValue = nullptr;
    std::atomic<float>* reverbMixValue = nullptr;
    std::atomic<float>* reverbSizeValue = nullptr;
    std::atomic<float>* transposeValue = nullptr;

    // The change message of a MIDI program change, sent from the message
    // thread so that the audio thread never posts one itself.
    DeferredChangeMessage midiSelectionChanged { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvarAudioProcessor)
};
} // namespace quenvar
