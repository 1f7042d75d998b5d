/*
 * Tests how the processor loads a bank: a SoundFont file, a folder of SFZ instruments, or a single
 * SFZ file that opens its folder. Each test writes sine-wave banks to a temporary folder and loads
 * them. It then checks the bank, the selected preset, the path stored in the parameter state and
 * the change messages sent. It also renders audio through WrapperRig and measures the pitch to
 * tell which instrument plays. Failed loads must leave all of this unchanged, and start-up loading
 * of an installed bank is checked under a temporary home folder.
 */
#include "LoadingRig.h"
#include "support/BankErrorNames.h"
#include "support/SfzFixture.h"
#include "measure/SoundMeasure.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Counts the change messages the processor delivers.
struct ChangeCounter : juce::ChangeListener
{
    // The constructor registers the listener and the destructor removes it, so the broadcaster
    // never holds a listener that has gone.
    explicit ChangeCounter (juce::ChangeBroadcaster& source) :
        broadcaster (source) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    int delivered()
    {
        // Change messages arrive asynchronously. Dispatching the pending ones here runs the
        // callback on this thread, so the count is complete before it is read.
        broadcaster.dispatchPendingMessages();
        // Returns the count and resets it to zero, so each call reports only what arrived since
        // the previous call.
        return std::exchange (calls, 0);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }

    juce::ChangeBroadcaster& broadcaster;
    int calls = 0;
};

// An SFZ folder with the instruments Brass/Horn, Strings/Cellos,
// Strings/Violas, Strings/Violins, in list order.
juce::File writeOrchestra (const juce::File& folder)
{
    // Each instrument has its own frequency (441, 882, 1323, 1764 Hz), so a measured pitch tells
    // which one is selected.
    writeSineInstrument (folder.getChildFile ("Strings/Violins.sfz"), 441.0);
    writeSineInstrument (folder.getChildFile ("Strings/Violas.sfz"), 882.0);
    writeSineInstrument (folder.getChildFile ("Strings/Cellos.sfz"), 1323.0);
    writeSineInstrument (folder.getChildFile ("Brass/Horn.sfz"), 1764.0);
    return folder;
}

double pitchOf (const juce::AudioBuffer<float>& sound)
{
    // Only channel 0 is measured, at the rig's 48 kHz rate.
    return fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), WrapperRig::sampleRate);
}

std::vector<juce::String> namesOf (const SF2File& bank)
{
    std::vector<juce::String> names;
    for (const auto& entry : bank.presets)
        names.push_back (entry.name);
    return names;
}
} // namespace

TEST (LoadBank, MapaJsonChoosesTheInstrumentOnlyForADifferentBank)
{
    SfzFixture fixture;
    const auto orchestra = writeOrchestra (fixture.folder().getChildFile ("Orchestra"));
    orchestra.getChildFile ("mapa.json").replaceWithText ("{ \"porDefecto\": \"Strings/Violins\" }");
    const auto soundFont = writeSineSoundFont (fixture.folder().getChildFile ("Two.sf2"), { "One", "Two" });

    QuenvarAudioProcessor processor;
    auto error = BankError::none;

    ASSERT_TRUE (processor.loadBank (orchestra, error)) << error;
    EXPECT_EQ (namesOf (*processor.getCurrentBank()), (std::vector<juce::String> { "Brass/Horn", "Strings/Cellos", "Strings/Violas", "Strings/Violins" }));
    // Strings/Violins sits at index 3 of the loaded list, and the map names it, so the first load
    // selects 3.
    EXPECT_EQ (processor.getSelectedPreset(), 3) << "a new bank: the map chooses";

    processor.selectPreset (1);
    ASSERT_TRUE (processor.loadBank (orchestra, error));
    // Reloading the same folder keeps the user's choice of 1 rather than applying the map again.
    EXPECT_EQ (processor.getSelectedPreset(), 1) << "the same bank again: the map is ignored";

    ASSERT_TRUE (processor.loadBank (soundFont, error));
    // The SoundFont has two presets, so index 1 is still valid and is kept.
    EXPECT_EQ (processor.getSelectedPreset(), 1) << "no map: the position stays";

    processor.selectPreset (0);
    ASSERT_TRUE (processor.loadBank (orchestra, error));
    EXPECT_EQ (processor.getSelectedPreset(), 3) << "back to the folder: a different bank again";

    // The map now names a missing instrument. Selection 2 is clamped to 1, the last index of the
    // two-preset SoundFont, and the orchestra load then keeps that 1.
    orchestra.getChildFile ("mapa.json").replaceWithText ("{ \"porDefecto\": \"Tuba\" }");
    processor.selectPreset (2);
    ASSERT_TRUE (processor.loadBank (soundFont, error));
    EXPECT_EQ (processor.getSelectedPreset(), 1) << "clamped into the shorter list";
    ASSERT_TRUE (processor.loadBank (orchestra, error));
    EXPECT_EQ (processor.getSelectedPreset(), 1) << "a name that matches nothing changes nothing";
}

TEST (LoadBank, ASuccessfulLoadSwapsTheBankCutsNotesRecordsThePathAndTellsListeners)
{
    SfzFixture fixture;
    const auto first = writeSineSoundFont (fixture.folder().getChildFile ("first.sf2"), { "A", "B" });
    const auto second = writeSineSoundFont (fixture.folder().getChildFile ("second.bank"), { "C" });

    WrapperRig rig;
    ChangeCounter changes (rig.processor);
    // Discards any message sent while the rig prepared the processor, so the counts below come
    // from the loads alone.
    changes.delivered();

    // Starting from a stale error shows that a successful load writes none into it.
    auto error = BankError::cannotRead; // stale
    ASSERT_TRUE (rig.processor.loadBank (first, error));
    EXPECT_EQ (error, BankError::none);
    EXPECT_EQ (changes.delivered(), 1);
    EXPECT_EQ (savedBankPath (rig.processor), first.getFullPathName());
    EXPECT_EQ (rig.processor.getVoicePool().currentBank(), rig.processor.getCurrentBank()) << "the voices play the bank loaded";

    const auto sounding = rig.blocks (10, noteOn (60));
    // Preset A is instrument 0, which sounds at 441 Hz on key 60.
    EXPECT_NEAR (pitchOf (sounding), 441.0, 1.0);

    const auto oldBank = rig.processor.getCurrentBank();
    ASSERT_TRUE (rig.processor.loadBank (second, error)) << "any extension is read as a SoundFont";
    EXPECT_NE (rig.processor.getCurrentBank(), oldBank);
    EXPECT_EQ (rig.processor.getCurrentBank()->path, second.getFullPathName());
    EXPECT_EQ (rig.processor.getVoicePool().currentBank(), rig.processor.getCurrentBank()) << "the old bank is gone from the voices";
    // What was played before the swap still leaves through the output
    // limiter's look-ahead; from then on nothing.
    auto afterSwap = rig.blocks (1);
    const int latency = rig.processor.getLatencySamples();
    // Skips the first latency samples, which may still carry the note played before the swap, and
    // checks the rest of the block. This holds only while the latency is shorter than one
    // 512-sample block.
    const juce::AudioBuffer<float> afterDelay (afterSwap.getArrayOfWritePointers(), 1, latency, afterSwap.getNumSamples() - latency);
    EXPECT_TRUE (isSilent (afterDelay)) << "the held note was cut without a tail";
    EXPECT_EQ (changes.delivered(), 1);
    EXPECT_EQ (savedBankPath (rig.processor), second.getFullPathName());
}

TEST (LoadBank, FailuresChangeNothing)
{
    SfzFixture fixture;
    const auto good = writeSineSoundFont (fixture.folder().getChildFile ("good.sf2"), { "A", "B", "C" });
    // Each broken input maps to one error: a folder holding only a SoundFont, an SFZ region with
    // no sample, a .dat whose text is not a SoundFont, and a path that does not exist.
    fixture.write ("OnlySoundFont/readme.txt", "no instruments here");
    writeSineSoundFont (fixture.folder().getChildFile ("OnlySoundFont/bank.sf2"), { "X" });
    fixture.write ("Mute/Nothing.sfz", "<region> lokey=60\n");
    fixture.write ("bank.dat", "RIFF but not really");

    struct Case
    {
        juce::String what;
        juce::File path;
        BankError error;
    };
    const Case cases[] = {
        { "a folder with a .sf2 but no .sfz", fixture.folder().getChildFile ("OnlySoundFont"), BankError::folderWithoutSfz },
        { "SFZ files without a playable region", fixture.folder().getChildFile ("Mute"), BankError::noPlayableRegion },
        { "bank.dat that is no SoundFont", fixture.folder().getChildFile ("bank.dat"), BankError::notSoundFont },
        { "a file that does not exist", fixture.folder().getChildFile ("gone.sf2"), BankError::cannotRead },
    };

    WrapperRig rig;
    auto error = BankError::none;
    ASSERT_TRUE (rig.processor.loadBank (good, error));
    // Preset 2 of the good bank sounds at 3 x 441 Hz. A note is started and held so the test can
    // show that a failed load does not cut it.
    rig.processor.selectPreset (2);
    ChangeCounter changes (rig.processor);
    changes.delivered();
    rig.blocks (2, noteOn (60));

    const auto bank = rig.processor.getCurrentBank();
    for (const auto& c : cases)
    {
        // Reset before each call, so the error checked comes from this load.
        error = BankError::none;
        EXPECT_FALSE (rig.processor.loadBank (c.path, error)) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        // loadFile gets the same inputs and must report the same error without changing anything.
        EXPECT_FALSE (rig.processor.loadFile (c.path, error)) << c.what;
        EXPECT_EQ (error, c.error) << c.what;

        EXPECT_EQ (rig.processor.getCurrentBank(), bank) << c.what;
        EXPECT_EQ (rig.processor.getSelectedPreset(), 2) << c.what;
        EXPECT_EQ (savedBankPath (rig.processor), good.getFullPathName()) << c.what;
        EXPECT_EQ (changes.delivered(), 0) << c.what;
    }
    EXPECT_NEAR (pitchOf (rig.blocks (10)), 3 * 441.0, 1.5) << "the held note plays on";
}

TEST (LoadFile, AnSfzFileOpensItsWholeFolderAndSelectsItself)
{
    SfzFixture fixture;
    const auto bankFolder = fixture.folder().getChildFile ("B");
    writeSineInstrument (bankFolder.getChildFile ("Brass/Trumpet.sfz"), 441.0);
    writeSineInstrument (bankFolder.getChildFile ("Brass/Low/Tuba.sfz"), 882.0);
    const auto horn = writeSineInstrument (bankFolder.getChildFile ("Brass/Horn.sfz"), 1323.0);
    writeSineInstrument (bankFolder.getChildFile ("Strings/Violins.sfz"), 1764.0);
    // The map asks for Trumpet, but opening Horn.sfz directly must select Horn instead.
    bankFolder.getChildFile ("Brass/mapa.json").replaceWithText ("{ \"porDefecto\": \"Trumpet\" }");

    WrapperRig rig;
    auto error = BankError::none;
    ASSERT_TRUE (rig.processor.loadFile (horn, error)) << error;

    const auto bank = rig.processor.getCurrentBank();
    // Only Brass, the file's parent folder, becomes the bank. Strings lies outside it, and the
    // nested Tuba is named by its path below Brass.
    EXPECT_EQ (namesOf (*bank), (std::vector<juce::String> { "Horn", "Low/Tuba", "Trumpet" }));
    EXPECT_EQ (bank->path, horn.getParentDirectory().getFullPathName());
    EXPECT_EQ (savedBankPath (rig.processor), horn.getParentDirectory().getFullPathName());
    EXPECT_EQ (rig.processor.getSelectedPreset(), 0) << "the file's own instrument wins over the map";

    // SFZ instruments are built by the loader, so the pitch check waits until instrument 0 exists.
    ASSERT_TRUE (waitUntilBuilt (rig.processor, 0));
    EXPECT_NEAR (pitchOf (rig.blocks (10, noteOn (60))), 1323.0, 1.5);

    const auto soundFont = writeSineSoundFont (fixture.folder().getChildFile ("Other.sf2"), { "A", "B", "C", "D" });
    ASSERT_TRUE (rig.processor.loadFile (soundFont, error));
    EXPECT_EQ (rig.processor.getCurrentBank()->path, soundFont.getFullPathName()) << "other files load as they are";
}

TEST (SfzInstruments, AnUnbuiltInstrumentIsSilentUntilTheLoaderBuildsIt)
{
    SfzFixture fixture;
    const auto folder = fixture.folder().getChildFile ("Bank");
    writeSineInstrument (folder.getChildFile ("A.sfz"), 441.0);
    // B is the stereo variant, used later to compare its level with A's.
    writeSineInstrument (folder.getChildFile ("B.sfz"), 882.0, true);

    WrapperRig rig;
    auto error = BankError::none;
    ASSERT_TRUE (rig.processor.loadBank (folder, error)) << error;
    const auto bank = rig.processor.getCurrentBank();
    // A must be built before its sound can be measured.
    ASSERT_TRUE (waitUntilBuilt (rig.processor, 0));
    const auto mono = rig.blocks (20, noteOn (60));
    EXPECT_NEAR (pitchOf (mono), 441.0, 1.0);

    {
        // Holding the build lock keeps the loader from finishing B meanwhile.
        const std::lock_guard<std::mutex> holdTheLoader (bank->sfz->buildLock);
        // Switching to B while the lock is held keeps B's region list unbuilt.
        rig.processor.selectPreset (1);
        juce::MidiBuffer release;
        // All notes off ends A's note, and the ten blocks that follow let it fade, so the silence
        // check hears only B.
        release.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        rig.blocks (10, release);
        EXPECT_TRUE (isSilent (rig.blocks (4, noteOn (64)))) << "no regions yet";
        EXPECT_EQ (bank->sfz->builtList (1), nullptr);
    }

    // Once the lock is released, the loader can finish B.
    ASSERT_TRUE (waitUntilBuilt (rig.processor, 1));
    const auto built = rig.blocks (20, noteOn (60));
    EXPECT_NEAR (pitchOf (built), 882.0, 1.0);
    // The stereo file's channels (0.75 and 0.25 of full scale) average to
    // the same sine as the mono file.
    const float monoPeak = peak (mono.getReadPointer (0), mono.getNumSamples());
    // The tolerance is 5% of the mono peak.
    EXPECT_NEAR (peak (built.getReadPointer (0), built.getNumSamples()), monoPeak, monoPeak * 0.05f);
    EXPECT_EQ (bank->sfz->builtList (0)->size(), 1u) << "A stays built";
}

TEST (DefaultBank, TheProcessorOpensTheInstalledBankAndBuildsItsFirstInstrument)
{
    TemporaryHome home;
    ScopedWorkingFolder working (home.home().getChildFile ("work"));
    // A folder under the data folder's Velmora/Bancos that carries an .instalado file is taken as
    // the installed bank. An empty JSON object is enough for the marker here.
    const auto banks = home.dataFolder().getChildFile ("Velmora/Bancos/Norvane Orquesta");
    writeSineInstrument (banks.getChildFile ("Strings/Violins.sfz"), 441.0);
    banks.getChildFile (".instalado").replaceWithText ("{}");

    WrapperRig rig;
    // The rig's processor uses the default constructor, which opens that bank while it is
    // constructed.
    const auto bank = rig.processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->path, banks.getFullPathName());
    EXPECT_EQ (savedBankPath (rig.processor), banks.getFullPathName());
    ASSERT_TRUE (waitUntilBuilt (rig.processor, 0));
    EXPECT_NEAR (pitchOf (rig.blocks (10, noteOn (60))), 441.0, 1.0);
}

TEST (DefaultBank, AProcessorMadeToSkipItStartsEmptyBesideAnInstalledBank)
{
    TemporaryHome home;
    ScopedWorkingFolder working (home.home().getChildFile ("work"));
    const auto banks = home.dataFolder().getChildFile ("Velmora/Bancos/Norvane Orquesta");
    writeSineInstrument (banks.getChildFile ("Strings/Violins.sfz"), 441.0);
    banks.getChildFile (".instalado").replaceWithText ("{}");

    // DefaultBank::skip stops the constructor from loading the installed bank.
    QuenvarAudioProcessor processor (VoicePool::defaultPolyphony, Interpolation::linear, QuenvarAudioProcessor::DefaultBank::skip);
    EXPECT_EQ (processor.getCurrentBank(), nullptr);
    EXPECT_EQ (savedBankPath (processor), "");
    EXPECT_TRUE (processor.hasInstalledBank()) << "the installed bank is still known";
}

TEST (DefaultBank, WithoutAnyBankTheProcessorStartsEmpty)
{
    TemporaryHome home;
    ScopedWorkingFolder working (home.home().getChildFile ("work"));
    QuenvarAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentBank(), nullptr);
    EXPECT_EQ (savedBankPath (processor), "");
    EXPECT_EQ (processor.getVoicePool().currentBank(), nullptr) << "the voices have no bank either";
}

TEST (LoadBank, ARealSoundFontFromDebianLoadsAndPlays)
{
    // Uses the SoundFont that Debian installs at this path, and skips the test where the file is
    // absent.
    const juce::File timGm6mb ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (! timGm6mb.existsAsFile())
        GTEST_SKIP() << "TimGM6mb.sf2 is not installed";

    WrapperRig rig;
    auto error = BankError::none;
    ASSERT_TRUE (rig.processor.loadFile (timGm6mb, error)) << error;
    const auto bank = rig.processor.getCurrentBank();
    // A SoundFont bank has no SFZ store.
    EXPECT_EQ (bank->sfz, nullptr);
    EXPECT_GE (bank->presets.size(), 128u);
    EXPECT_EQ (savedBankPath (rig.processor), timGm6mb.getFullPathName());
    // An RMS above 0.001 over 20 blocks of note 60 on channel 0 shows the note sounds.
    EXPECT_GT (rms (rig.blocks (20, noteOn (60)).getReadPointer (0), 20 * WrapperRig::blockSize), 1.0e-3f);
}
