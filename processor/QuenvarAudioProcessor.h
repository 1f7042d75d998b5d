#pragma once

#include "BundleDescription.h"
#include "DeferredChangeMessage.h"
#include "DownloadFollower.h"
#include "LectorPreset.h"
#include "PlayingWatch.h"
#include "banks/model/BankError.h"
#include "banks/model/SF2File.h"
#include "download/DescargaBancos.h"
#include "instrument/Instrument.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>

namespace quenvar
{
// The plug-in: parameters, saved state, programs, the keyboards, the bank
// search and download, and the SFZ loader, around the Instrument that plays.
// The standalone wrapper and plug-in hosts create it through
// createPluginFilter().
class QuenvarAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster
{
public:
    // What construction does about the default bank: a host's instrument
    // opens it; a renderer that loads the bank it was given at once skips a
    // read that could be hundreds of megabytes thrown away.
    enum class DefaultBank
    {
        open,
        skip
    };

    // `polyphony` voices sound at once, reading their recordings with
    // `interpolation` (renderers and benchmarks choose; hosts get the
    // defaults).
    explicit QuenvarAudioProcessor (int polyphony = VoicePool::defaultPolyphony,
                                    Interpolation interpolation = Interpolation::linear,
                                    DefaultBank defaultBank = DefaultBank::open);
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

    // The instrument's MIDI program-change rule (Instrument::selectMidiProgram),
    // as processBlock applies it; listeners hear of a selection through a
    // change message shortly afterwards.
    void selectMidiProgram (int program, int bank);

    // Selects an instrument by list position, clamped into the list, and
    // tells the listeners (also when no bank is loaded).
    void selectPreset (int index);

    // Parts mode (Instrument::setPartsMode), saved with the state. Message
    // thread; listeners are told.
    void setPartsMode (bool on);
    bool isPartsMode() const;

    // A part's instrument (channel 1..16), as a list position; choosing one
    // tells the listeners and has its SFZ instrument built.
    int getPartPreset (int channel) const;
    void selectPartPreset (int channel, int index);

    // Sets a controller of a part (volume 7, pan 10, reverb send 91...) as
    // if the MIDI input had sent it: queued here and played at the start of
    // the next block. False when the queue is full. Message thread.
    bool setPartController (int channel, int controller, int value);

    void setPartMuted (int channel, bool muted);
    bool isPartMuted (int channel) const;
    void setPartSolo (int channel, bool solo);
    bool isPartSolo (int channel) const;
    // The part's peak level since the last call (linear, 1 = full scale).
    float takePartPeak (int channel);

    // The loaded bank, or null; the copy keeps it alive while it is held.
    std::shared_ptr<SF2File> getCurrentBank() const;

    // The selected instrument's position in the bank's list.
    int getSelectedPreset() const;

    // Reads a SoundFont file, an .sfz file or a folder of .sfz files (at any
    // depth) and swaps it in for the current bank: processing is suspended,
    // every voice stops at once and a new sound plays the new bank. The
    // selection keeps its position (clamped); a different bank may choose
    // its own instrument through its folder's mapa.json. The path becomes
    // the state's "sf2Path" and listeners are told. On failure returns false
    // with the reason in `error` (bankErrorText words it), and nothing
    // changed. Runs on the message thread.
    bool loadBank (const juce::File& fileOrFolder, BankError& error);

    // As loadBank, except that an .sfz file opens its whole folder and then
    // selects the instrument named after the file.
    bool loadFile (const juce::File& file, BankError& error);

    // The name of the bank a restored state asked for when it could be found
    // neither at its saved path nor by its name where banks are kept; empty
    // once a bank has loaded since.
    juce::String getMissingBankName() const;

    // Whether a downloaded bank is installed: looked up once at the start and
    // updated when a download installs one.
    bool hasInstalledBank() const;

    // Why the bank the last download installed failed to load; none when it
    // loaded, and once any bank has loaded since.
    BankError getDownloadedBankError() const;

    // Whether the output goes through the limiter: on from the start, kept
    // in the saved state (a state from before it existed turns it on). The
    // host is told the latency it adds. Message thread.
    void setLimiterOn (bool on);
    bool isLimiterOn() const { return instrument.isLimiterOn(); }

    // The six parameters and the saved state's properties.
    juce::AudioProcessorValueTreeState& getParameterState() { return parameters; }

    // The notes of the on-screen and computer keyboards, merged into the
    // MIDI of every block.
    juce::MidiKeyboardState& getKeyboardState() { return keyboardState; }

    // Every channel's controllers, wheel and pressure as the voices last
    // saw them.
    const MidiChannels& getChannelStates() const { return instrument.getChannelStates(); }

    // The worker that fetches the maker's bank; its end is followed here.
    DescargaBancos& getDownloader() { return downloader; }

    // The output's peak, the voices sounding and the keys last struck, as
    // the audio thread last measured them.
    PlayingWatch& getPlayingWatch() { return watch; }

    // How voices read their recordings. Set from the window between blocks
    // (the pool's lock keeps it apart from one) and kept in the saved state
    // as "interpolation"; a state without it leaves what construction chose.
    void setInterpolation (Interpolation interpolation);
    Interpolation getInterpolation() const { return currentInterpolation.load(); }

    // What plays: the bank, the selection, the voices and the room.
    Instrument& getInstrument() { return instrument; }
    VoicePool& getVoicePool() { return instrument.getVoicePool(); }
    const VoicePool& getVoicePool() const { return instrument.getVoicePool(); }

private:
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    DescargaBancos downloader;

    // Started last in the constructor and stopped first in the destructor,
    // so it never reads a member that is gone. Woken whenever the bank or the
    // selection changes.
    std::unique_ptr<LectorPreset> presetLoader;

    // Follows the parameters above.
    Instrument instrument;
    PlayingWatch watch;
    std::atomic<Interpolation> currentInterpolation;
    const Interpolation constructedInterpolation;

    static BusesProperties outputBusInCurrentLanguage();

    void midiProgramSelected();
    void openDefaultBank();
    void swapInBank (std::shared_ptr<SF2File> bank, const juce::File& fileOrFolder, const juce::String& mapDefault);
    void restoreSavedBank (const juce::String& savedPath);
    void openDownloadedBank (const juce::File& installedFolder);
    void wakePresetLoader();

    void addQueuedControllers (juce::MidiBuffer& midi);

    // Controllers the window set, waiting for the next block: three bytes
    // each, written by the message thread, read by the audio thread.
    static constexpr int controllerQueueSize = 64;
    juce::AbstractFifo controllerQueue { controllerQueueSize };
    std::array<std::array<uint8_t, 3>, controllerQueueSize> queuedControllers {};

    // Guards what the window reads about the last loads.
    juce::CriticalSection loadStateLock;
    juce::String missingBankName;
    BankError downloadedBankError = BankError::none;
    // Message thread only.
    juce::File installedBankFolder;

    // The message thread, known at construction (hosts construct there), or
    // null without one: processBlock compares with it rather than asking the
    // framework, whose question takes a lock.
    const juce::Thread::ThreadID messageThread = juce::MessageManager::existsAndIsCurrentThread() ? juce::Thread::getCurrentThreadId() : nullptr;

    // Made only to write a plug-in bundle's description: no bank is opened.
    const bool describingBundle = isDescribingPluginBundle();

    // The change message of a MIDI program change, sent from the message
    // thread so that the audio thread never posts one itself; it also wakes
    // the loader for the new selection.
    DeferredChangeMessage midiSelectionChanged { *this, [this]
                                                 { wakePresetLoader(); } };

    // Opens what a download installs, with or without a window.
    DownloadFollower downloadFollower { downloader, [this] (const juce::File& folder)
                                        { openDownloadedBank (folder); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvarAudioProcessor)
};
} // namespace quenvar
