#include "QuenvarAudioProcessor.h"

#include "BundleDescription.h"
#include "ParameterLayout.h"
#include "PartsState.h"
#include "UserStreamSettings.h"
#include "banks/DefaultInstrument.h"
#include "banks/BankReader.h"
#include "download/BankLibrary.h"
#include "editor/QuenvarAudioProcessorEditor.h"
#include "language/Language.h"

namespace quenvar
{
namespace
{
const juce::Identifier interpolationKey ("interpolation");

const char* interpolationName (Interpolation interpolation)
{
    return interpolation == Interpolation::sinc    ? "sinc"
           : interpolation == Interpolation::cubic ? "cubic"
                                                   : "linear";
}

// Anything unknown reads as the default.
Interpolation interpolationFromName (const juce::String& name)
{
    return name == "sinc"    ? Interpolation::sinc
           : name == "cubic" ? Interpolation::cubic
                             : Interpolation::linear;
}
} // namespace

// The language must be settled before the bus and parameter names are made,
// and the bus is made by the base class, so the reading happens here.
juce::AudioProcessor::BusesProperties QuenvarAudioProcessor::outputBusInCurrentLanguage()
{
    if (isDescribingPluginBundle())
        useEnglishForEveryone();
    else
        refreshLanguage();
    return BusesProperties().withOutput (tr ("Salida"), juce::AudioChannelSet::stereo(), true);
}

QuenvarAudioProcessor::QuenvarAudioProcessor (int polyphony, Interpolation interpolation, DefaultBank defaultBank) :
    juce::AudioProcessor (outputBusInCurrentLanguage()),
    parameters (*this, nullptr, "PARAMS", createParameterLayout()),
    instrument (liveParametersOf (parameters), polyphony, interpolation),
    currentInterpolation (interpolation),
    constructedInterpolation (interpolation)
{
    // The bundle's description is written at build time: it must not touch
    // the builder's banks.
    if (! describingBundle)
    {
        applyUserStreamSettings();
        // A download cut short by a crash may have left its bank mid-swap;
        // settle that before looking for a bank to open.
        const BankLibrary library;
        library.recoverBanksFolder();
        installedBankFolder = library.findInstalledBank();
        if (defaultBank == DefaultBank::open)
            openDefaultBank();
    }

    presetLoader = std::make_unique<LectorPreset> (instrument);
    presetLoader->startThread (juce::Thread::Priority::low);
}

QuenvarAudioProcessor::~QuenvarAudioProcessor()
{
    // A download under way starts stopping now, beside the loader; the
    // worker's own destructor then waits for it.
    downloader.cancel();

    // The loader reads the instrument: it must be gone before the instrument
    // is.
    presetLoader->stopThread (5000);
}

const juce::String QuenvarAudioProcessor::getName() const
{
    return "Velmora Orchestra";
}

void QuenvarAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    instrument.prepare (sampleRate, std::max (maximumBlockSize, Instrument::defaultMaximumBlockSize));
    setLatencySamples (instrument.getLatencySamples());
}

// The latency changes with it, and a host that compensates must hear of it.
void QuenvarAudioProcessor::setLimiterOn (bool on)
{
    instrument.setLimiterOn (on);
    setLatencySamples (instrument.getLatencySamples());
}

void QuenvarAudioProcessor::releaseResources() {}

void QuenvarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // A block may hold no samples at all (hosts send such calls). The keys
    // pressed meanwhile then go to its only position, 0, which the
    // instrument still plays: spread over "no samples" they would fall
    // before the block and be lost.
    keyboardState.processNextMidiBuffer (midi, 0, std::max (buffer.getNumSamples(), 1), true);
    addQueuedControllers (midi);

    // A host rendering offline waits for us, so streamed notes wait for
    // the disk instead of counting underruns.
    instrument.getVoicePool().setOffline (isNonRealtime());
    const bool programChanged = instrument.process (buffer, midi);
    watch.measure (buffer, midi, instrument.getVoicePool());
    if (programChanged)
        midiProgramSelected();
}

// Ahead of the block's own messages, which may move the same controller.
void QuenvarAudioProcessor::addQueuedControllers (juce::MidiBuffer& midi)
{
    const auto read = controllerQueue.read (controllerQueue.getNumReady());
    auto add = [&] (int start, int count)
    {
        for (int i = start; i < start + count; ++i)
            midi.addEvent (queuedControllers[(size_t) i].data(), 3, 0);
    };
    add (read.startIndex1, read.blockSize1);
    add (read.startIndex2, read.blockSize2);
}

bool QuenvarAudioProcessor::setPartController (int channel, int controller, int value)
{
    if (channel < 1 || channel > 16 || controller < 0 || controller > 127)
        return false;

    const auto write = controllerQueue.write (1);
    if (write.blockSize1 + write.blockSize2 == 0)
        return false;
    const int slot = write.blockSize1 > 0 ? write.startIndex1 : write.startIndex2;
    queuedControllers[(size_t) slot] = { (uint8_t) (0xb0 | (channel - 1)), (uint8_t) controller, (uint8_t) juce::jlimit (0, 127, value) };
    return true;
}

void QuenvarAudioProcessor::setPartsMode (bool on)
{
    instrument.setPartsMode (on);
    wakePresetLoader();
    sendChangeMessage();
}

bool QuenvarAudioProcessor::isPartsMode() const
{
    return instrument.isPartsMode();
}

int QuenvarAudioProcessor::getPartPreset (int channel) const
{
    return instrument.getPartPreset (channel);
}

void QuenvarAudioProcessor::selectPartPreset (int channel, int index)
{
    instrument.selectPartPreset (channel, index);
    wakePresetLoader();
    sendChangeMessage();
}

void QuenvarAudioProcessor::setPartMuted (int channel, bool muted)
{
    instrument.setPartMuted (channel, muted);
}

bool QuenvarAudioProcessor::isPartMuted (int channel) const
{
    return instrument.isPartMuted (channel);
}

void QuenvarAudioProcessor::setPartSolo (int channel, bool solo)
{
    instrument.setPartSolo (channel, solo);
}

bool QuenvarAudioProcessor::isPartSolo (int channel) const
{
    return instrument.isPartSolo (channel);
}

float QuenvarAudioProcessor::takePartPeak (int channel)
{
    return instrument.takePartPeak (channel);
}

void QuenvarAudioProcessor::selectMidiProgram (int program, int bank)
{
    if (instrument.selectMidiProgram (program, bank))
        midiProgramSelected();
}

void QuenvarAudioProcessor::midiProgramSelected()
{
    midiSelectionChanged.post();

    // Rendering offline calls processBlock on the message thread, which may
    // wake the loader at once; a real audio thread leaves that to the
    // deferred message.
    if (messageThread != nullptr && juce::Thread::getCurrentThreadId() == messageThread)
        wakePresetLoader();
}

void QuenvarAudioProcessor::wakePresetLoader()
{
    if (presetLoader != nullptr)
        presetLoader->selectionChanged();
}

void QuenvarAudioProcessor::selectPreset (int index)
{
    instrument.selectPreset (index);
    wakePresetLoader();
    sendChangeMessage();
}

int QuenvarAudioProcessor::getSelectedPreset() const
{
    return instrument.getSelectedPreset();
}

std::shared_ptr<SF2File> QuenvarAudioProcessor::getCurrentBank() const
{
    return instrument.getBank();
}

// A failure is not reported: the processor then starts without a bank and
// the editor says so.
void QuenvarAudioProcessor::openDefaultBank()
{
    const auto bank = BankLibrary().findDefaultBank (installedBankFolder);
    BankError ignored;
    if (bank != juce::File() && bank.exists())
        loadBank (bank, ignored);
}

bool QuenvarAudioProcessor::loadBank (const juce::File& fileOrFolder, BankError& error)
{
    // Reading and parsing happen before any lock, so the old bank keeps
    // playing meanwhile. The map is read here too, to keep the disk out of
    // the locked swap; it is used only if the bank turns out to be new.
    auto bank = readBank (fileOrFolder, error);
    if (bank == nullptr)
        return false;

    swapInBank (std::move (bank), fileOrFolder, readDefaultInstrumentName (bankFolderOf (fileOrFolder)));
    return true;
}

bool QuenvarAudioProcessor::loadFile (const juce::File& file, BankError& error)
{
    if (! file.getFileExtension().equalsIgnoreCase (".sfz"))
        return loadBank (file, error);

    const auto folder = file.getParentDirectory();
    if (! loadBank (folder, error))
        return false;

    const auto name = sfzInstrumentName (file, folder);
    if (const auto bank = getCurrentBank())
        for (size_t i = 0; i < bank->presets.size(); ++i)
            if (bank->presets[i].name == name)
                selectPreset ((int) i);
    return true;
}

// Lock order: the callback lock (inside suspendProcessing), then the
// instrument's own (Instrument::setBank), then loadStateLock.
void QuenvarAudioProcessor::swapInBank (std::shared_ptr<SF2File> bank, const juce::File& fileOrFolder, const juce::String& mapDefault)
{
    suspendProcessing (true);
    instrument.setBank (std::move (bank), mapDefault);
    parameters.state.setProperty ("sf2Path", fileOrFolder.getFullPathName(), nullptr);
    {
        const juce::ScopedLock lock (loadStateLock);
        missingBankName.clear();
        downloadedBankError = BankError::none;
    }
    suspendProcessing (false);
    wakePresetLoader();
    sendChangeMessage();
}

double QuenvarAudioProcessor::getTailLengthSeconds() const
{
    return Instrument::tailLengthSeconds;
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
    return new QuenvarAudioProcessorEditor (*this);
}

bool QuenvarAudioProcessor::hasEditor() const
{
    return true;
}

// A bundle's description lists no programs: they would be the instruments
// of whatever bank the build machine had, or one nameless entry.
int QuenvarAudioProcessor::getNumPrograms()
{
    if (describingBundle)
        return 0;

    const auto bank = instrument.getBank();
    return bank != nullptr ? std::max ((int) bank->presets.size(), 1) : 1;
}

int QuenvarAudioProcessor::getCurrentProgram()
{
    return instrument.getSelectedPreset();
}

void QuenvarAudioProcessor::setCurrentProgram (int index)
{
    selectPreset (index);
}

const juce::String QuenvarAudioProcessor::getProgramName (int index)
{
    const auto bank = instrument.getBank();
    if (bank == nullptr || ! juce::isPositiveAndBelow (index, (int) bank->presets.size()))
        return {};

    // Banks other than 0 (drum kits, variations) carry their number, so that
    // equal names stay apart.
    const auto& entry = bank->presets[(size_t) index];
    return entry.bank != 0 ? juce::String (entry.bank) + ":" + entry.name : entry.name;
}

void QuenvarAudioProcessor::changeProgramName (int, const juce::String&) {}

// The selection, the limiter and the parts go into the copy that is saved,
// not into the shared tree: hosts save from threads other than the message
// thread, where the value tree state's own timer writes the shared tree.
void QuenvarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("presetIndex", instrument.getSelectedPreset(), nullptr);
    state.setProperty ("limiter", isLimiterOn() ? 1 : 0, nullptr);
    PartsState::write (state, instrument);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// The saved bank is loaded before the saved index is selected, so the index
// wins over whatever instrument the load chose. A bank that is gone keeps
// its path in the state, to be saved again until another bank loads.
void QuenvarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    restoreSavedBank (parameters.state.getProperty ("sf2Path").toString());
    selectPreset ((int) parameters.state.getProperty ("presetIndex", 0));
    setLimiterOn ((int) parameters.state.getProperty ("limiter", 1) != 0);
    PartsState::restore (parameters.state, instrument);
    wakePresetLoader();

    const auto savedInterpolation = parameters.state.getProperty (interpolationKey);
    setInterpolation (savedInterpolation.isVoid() ? constructedInterpolation : interpolationFromName (savedInterpolation.toString()));
}

void QuenvarAudioProcessor::setInterpolation (Interpolation newInterpolation)
{
    if (newInterpolation != constructedInterpolation || parameters.state.hasProperty (interpolationKey))
        parameters.state.setProperty (interpolationKey, interpolationName (newInterpolation), nullptr);
    currentInterpolation.store (newInterpolation);
    instrument.getVoicePool().setInterpolation (newInterpolation);
}

// A project carried to another machine, or whose bank folder was renamed,
// names a path that is gone: a bank of the same name where banks are kept is
// taken to be it. When none loads, the bank playing stays, but the listeners
// can tell the user which one the project wanted.
void QuenvarAudioProcessor::restoreSavedBank (const juce::String& savedPath)
{
    if (savedPath.isEmpty())
        return;

    auto bank = juce::File::isAbsolutePath (savedPath) ? juce::File (savedPath) : juce::File();
    if (! bank.exists())
        bank = BankLibrary().findMovedBank (savedPath);

    BankError ignored;
    if (bank != juce::File() && loadBank (bank, ignored))
        return;

    const juce::ScopedLock lock (loadStateLock);
    missingBankName = BankLibrary::savedBankName (savedPath);
}

juce::String QuenvarAudioProcessor::getMissingBankName() const
{
    const juce::ScopedLock lock (loadStateLock);
    return missingBankName;
}

// The worker's own thread has ended its run; banks load here, on the message
// thread. A failure is kept for the window to show, and told like a load.
void QuenvarAudioProcessor::openDownloadedBank (const juce::File& installedFolder)
{
    installedBankFolder = installedFolder;

    BankError error;
    if (loadBank (installedFolder, error))
        return;

    {
        const juce::ScopedLock lock (loadStateLock);
        downloadedBankError = error;
    }
    sendChangeMessage();
}

bool QuenvarAudioProcessor::hasInstalledBank() const
{
    return installedBankFolder != juce::File();
}

BankError QuenvarAudioProcessor::getDownloadedBankError() const
{
    const juce::ScopedLock lock (loadStateLock);
    return downloadedBankError;
}

bool QuenvarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
} // namespace quenvar
