#include "QuenvarAudioProcessor.h"

#include "BundleDescription.h"
#include "ParameterLayout.h"
#include "ParameterTable.h"
#include "banks/BankMap.h"
#include "banks/BankReader.h"
#include "download/BankLibrary.h"
#include "editor/QuenvarAudioProcessorEditor.h"
#include "language/Language.h"

namespace quenvar
{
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
    synth (parameters.getRawParameterValue (idOf (Parameter::attack)),
           parameters.getRawParameterValue (idOf (Parameter::release)),
           parameters.getRawParameterValue (idOf (Parameter::transpose)),
           polyphony,
           interpolation)
{
    gainValue = parameters.getRawParameterValue (idOf (Parameter::gain));
    reverbMixValue = parameters.getRawParameterValue (idOf (Parameter::reverbMix));
    reverbSizeValue = parameters.getRawParameterValue (idOf (Parameter::reverbSize));

    // The synthesiser writes every channel's controllers, wheel and
    // pressure at the sample each message arrives, for its voices to read.
    synth.followChannels (channelStates);
    addPlaceholderSound();

    // The bundle's description is written at build time: it must not touch
    // the builder's banks.
    if (! describingBundle)
    {
        // A download cut short by a crash may have left its bank mid-swap;
        // settle that before looking for a bank to open.
        const BankLibrary library;
        library.recoverBanksFolder();
        installedBankFolder = library.findInstalledBank();
        if (defaultBank == DefaultBank::open)
            openDefaultBank();
    }

    presetLoader = std::make_unique<LectorPreset> (static_cast<const LectorPreset::Selection&> (*this));
    presetLoader->startThread (juce::Thread::Priority::low);
}

QuenvarAudioProcessor::~QuenvarAudioProcessor()
{
    // A download under way starts stopping now, beside the loader; the
    // worker's own destructor then waits for it.
    downloader.cancel();

    // The loader reads the bank, the selection and bankLock: it must be gone
    // before any of them is.
    presetLoader->stopThread (5000);
}

void QuenvarAudioProcessor::addPlaceholderSound()
{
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
    reverb.prepare (sampleRate);
}

void QuenvarAudioProcessor::releaseResources() {}

void QuenvarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    buffer.clear();
    // A block may hold no samples at all (hosts send such calls, and the
    // render tool gives each program change one). The keys pressed meanwhile
    // then go to its only position, 0, which the synthesiser still plays:
    // spread over "no samples" they would fall before the block and be lost.
    keyboardState.processNextMidiBuffer (midi, 0, std::max (numSamples, 1), true);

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
    reverb.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), reverbSizeValue->load(), reverbMixValue->load());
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

    // Rendering offline calls processBlock on the message thread, which may
    // wake the loader at once; a real audio thread leaves that to the
    // deferred message.
    if (juce::MessageManager::existsAndIsCurrentThread())
        wakePresetLoader();
}

void QuenvarAudioProcessor::wakePresetLoader()
{
    if (presetLoader != nullptr)
        presetLoader->selectionChanged();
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
    wakePresetLoader();
    sendChangeMessage();
}

int QuenvarAudioProcessor::getSelectedPreset() const
{
    return currentPreset.load();
}

std::shared_ptr<SF2File> QuenvarAudioProcessor::getCurrentBank() const
{
    const juce::ScopedLock lock (bankLock);
    return currentBank;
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

// Lock order: the callback lock (inside suspendProcessing), bankLock, then
// the synthesiser's own lock (inside stopAllVoicesAtOnce, clearSounds,
// addSound).
void QuenvarAudioProcessor::swapInBank (std::shared_ptr<SF2File> bank, const juce::File& fileOrFolder, const juce::String& mapDefault)
{
    suspendProcessing (true);
    {
        const juce::ScopedLock lock (bankLock);

        synth.stopAllVoicesAtOnce();
        synth.clearSounds();
        currentSound = new OrchestraSound (bank, &synth);
        synth.addSound (currentSound.get());

        const bool differentBank = currentBank == nullptr || currentBank->path != bank->path;
        currentBank = std::move (bank);

        auto selection = clampedIndex (currentPreset.load());
        if (differentBank)
            selection = applyDefaultInstrument (currentBank->presets, mapDefault, selection);
        storeSelection (selection);

        parameters.state.setProperty ("sf2Path", fileOrFolder.getFullPathName(), nullptr);
        missingBankName.clear();
        downloadedBankError = BankError::none;
    }
    suspendProcessing (false);
    wakePresetLoader();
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

void QuenvarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    parameters.state.setProperty ("presetIndex", currentPreset.load(), nullptr);

    if (const auto xml = parameters.copyState().createXml())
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

    const juce::ScopedLock lock (bankLock);
    missingBankName = BankLibrary::savedBankName (savedPath);
}

juce::String QuenvarAudioProcessor::getMissingBankName() const
{
    const juce::ScopedLock lock (bankLock);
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
        const juce::ScopedLock lock (bankLock);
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
    const juce::ScopedLock lock (bankLock);
    return downloadedBankError;
}

bool QuenvarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
} // namespace quenvar
