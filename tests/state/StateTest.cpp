/*
 * Tests how the processor saves and restores its parameters, bank path, selected preset and
 * limiter switch through getStateInformation and setStateInformation. Each test runs inside an
 * IsolatedHome, so the bank search at construction sees only files the test wrote. writeSoundFont
 * builds small banks of presets named P0, P1 and so on. The tests cover the byte layout of the
 * saved block, a bank that is missing or has moved, and a bank's own default choice being
 * overridden. They also cover blocks that are not valid states, which Snapshot shows leave the
 * processor unchanged.
 */
#include "processor/QuenvarAudioProcessor.h"
#include "support/BankErrorNames.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// A home of its own and an empty working folder inside it, so that the
// default-bank search at construction finds only what a test puts there.
struct IsolatedHome
{
    // temporary is declared before previousWorkingFolder, so it is built first and home() already
    // works when the working folder is read and changed here.
    IsolatedHome() :
        previousWorkingFolder (juce::File::getCurrentWorkingDirectory())
    {
        home().getChildFile ("work").createDirectory();
        home().getChildFile ("work").setAsCurrentWorkingDirectory();
    }
    // The destructor body runs before the members are destroyed, so the old working folder is set
    // back while temporary still exists.
    ~IsolatedHome() { previousWorkingFolder.setAsCurrentWorkingDirectory(); }

    juce::File home() const { return temporary.home(); }
    juce::File dataFolder() const { return temporary.dataFolder(); }

    TemporaryHome temporary;
    juce::File previousWorkingFolder;
};

// The six parameter ids the saved state carries, in the same order as the value arrays in the
// tests.
const char* const parameterIds[] = { "gain", "attack", "release", "reverbMix", "reverbSize", "transpose" };

juce::File writeSoundFont (const juce::File& file, int numInstruments)
{
    Sf2Writer sf2;
    // All presets share one sine sample; preset i is named Pi, lies in bank 0 at program i and
    // uses instrument Ii.
    const int sample = sf2.addSample (sineTable (1000, 100.0), 44100, 60);
    for (int i = 0; i < numInstruments; ++i)
    {
        const int instrument = sf2.addInstrument ("I" + juce::String (i), { { Sf2Writer::sample (sample) } });
        sf2.addPreset ("P" + juce::String (i), 0, i, { { Sf2Writer::instrument (instrument) } });
    }
    file.getParentDirectory().createDirectory();
    sf2.writeTo (file);
    return file;
}

void setParameter (QuenvarAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    // Values are given in the parameter's own units and mapped into the 0 to 1 range that the host
    // call takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float parameterValue (QuenvarAudioProcessor& processor, const char* id)
{
    // The raw value is back in the parameter's own units, so it compares directly with what
    // setParameter was given.
    return processor.getParameterState().getRawParameterValue (id)->load();
}

juce::String savedBankPath (QuenvarAudioProcessor& processor)
{
    // The path is a property of the parameter tree, which is what gets saved; it can differ from
    // the path of the bank actually open.
    return processor.getParameterState().state.getProperty ("sf2Path").toString();
}

juce::MemoryBlock stateOf (QuenvarAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// What a restore could change, to compare before and after.
struct Snapshot
{
    // The open bank is held by pointer, so equality means the very same bank object, not merely
    // one with the same contents.
    explicit Snapshot (QuenvarAudioProcessor& processor) :
        bank (processor.getCurrentBank()), preset (processor.getSelectedPreset()), path (savedBankPath (processor))
    {
        for (const auto* id : parameterIds)
            values.push_back (parameterValue (processor, id));
    }

    bool operator== (const Snapshot& other) const
    {
        return bank == other.bank && preset == other.preset && path == other.path && values == other.values;
    }

    std::shared_ptr<SF2File> bank;
    int preset;
    juce::String path;
    std::vector<float> values;
};
} // namespace

TEST (PluginState, ARoundTripRestoresParametersBankAndInstrument)
{
    IsolatedHome home;
    const auto bankFile = writeSoundFont (home.home().getChildFile ("Banks/Five.sf2"), 5);

    juce::MemoryBlock saved;
    {
        QuenvarAudioProcessor processor;
        auto error = BankError::none;
        ASSERT_TRUE (processor.loadBank (bankFile, error)) << error;
        processor.selectPreset (3);
        const float values[] = { 3.5f, 0.25f, 2.5f, 0.8f, 0.1f, -7.0f };
        for (size_t i = 0; i < std::size (parameterIds); ++i)
            setParameter (processor, parameterIds[i], values[i]);
        saved = stateOf (processor);
    }

    QuenvarAudioProcessor restored;
    // Nothing opens at construction, as checked here, so any bank open after the restore must come
    // from the state.
    EXPECT_EQ (restored.getCurrentBank(), nullptr);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    ASSERT_NE (restored.getCurrentBank(), nullptr);
    EXPECT_EQ (restored.getCurrentBank()->path, bankFile.getFullPathName());
    EXPECT_EQ (restored.getSelectedPreset(), 3);
    // The host-facing program number follows the selected preset.
    EXPECT_EQ (restored.getCurrentProgram(), 3);
    const float expected[] = { 3.5f, 0.25f, 2.5f, 0.8f, 0.1f, -7.0f };
    for (size_t i = 0; i < std::size (parameterIds); ++i)
        EXPECT_NEAR (parameterValue (restored, parameterIds[i]), expected[i], 1.0e-3f) << parameterIds[i];

    EXPECT_EQ (stateOf (restored), saved) << "saving again gives the same bytes";
}

TEST (PluginState, TheSavedBytesAreTheFrameworksXmlWrapping)
{
    IsolatedHome home;
    const auto bankFile = writeSoundFont (home.home().getChildFile ("Two.sf2"), 2);
    QuenvarAudioProcessor processor;
    auto error = BankError::none;
    ASSERT_TRUE (processor.loadBank (bankFile, error));
    processor.selectPreset (1);

    const auto state = stateOf (processor);
    // Eight header bytes and one trailing zero make 9, so a larger block holds at least one byte
    // of text.
    ASSERT_GT (state.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (state.getData());
    // The layout is a four-byte magic, a little-endian 32-bit text length, the text, then one zero
    // byte; for example, a 509-byte block has 500 in its length field.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    // The text starts after the 8-byte header and runs for the recorded length, leaving out the
    // final zero.
    const auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) bytes + 8, (int) state.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getStringAttribute ("sf2Path"), bankFile.getFullPathName());
    // The default of -1 makes a missing attribute fail instead of reading as 0.
    EXPECT_EQ (xml->getIntAttribute ("presetIndex", -1), 1);

    // The framework decides the order of the children (JUCE 7 sorts them by
    // ID); only the set is ours.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    // Both lists are sorted the same case-sensitive way before comparing.
    ids.sort (false);
    juce::StringArray expected (parameterIds, (int) std::size (parameterIds));
    expected.sort (false);
    EXPECT_EQ (ids, expected);
}

TEST (PluginState, AMissingSavedBankKeepsTheDefaultBankAndTheSavedPath)
{
    IsolatedHome home;
    // A bank in the data folder's Velmora folder is what a new processor opens at construction, as
    // the assertion after the restore target is built shows.
    writeSoundFont (home.dataFolder().getChildFile ("Velmora/Default.sf2"), 3);
    // Eight presets, so the saved index 6 lies beyond the three presets of the default bank.
    const auto gone = writeSoundFont (home.home().getChildFile ("Gone.sf2"), 8);

    juce::MemoryBlock saved;
    {
        QuenvarAudioProcessor processor;
        auto error = BankError::none;
        ASSERT_TRUE (processor.loadBank (gone, error));
        processor.selectPreset (6);
        saved = stateOf (processor);
    }
    // Deleting the file after saving leaves a state that points at a bank that is no longer there.
    gone.deleteFile();

    QuenvarAudioProcessor restored;
    const auto defaultBank = restored.getCurrentBank();
    ASSERT_NE (defaultBank, nullptr) << "the default bank was opened at start";

    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    // The same pointer: the default bank is kept, not reopened or replaced.
    EXPECT_EQ (restored.getCurrentBank(), defaultBank);
    // Index 6 against presets 0 to 2 ends at 2, the last one.
    EXPECT_EQ (restored.getSelectedPreset(), 2) << "the saved index, clamped into the default bank";
    EXPECT_EQ (savedBankPath (restored), gone.getFullPathName());
    EXPECT_EQ (restored.getMissingBankName(), "Gone.sf2") << "the user can be told which bank is missing";

    juce::MemoryBlock resaved = stateOf (restored);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), (int) resaved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("sf2Path"), gone.getFullPathName()) << "saved again until another bank loads";
}

// The state as another machine would have written it: the same, with its
// own path for the bank.
juce::MemoryBlock withSavedBankPath (const juce::MemoryBlock& state, const juce::String& path)
{
    // Decodes the framework wrapping, replaces only sf2Path and wraps it again, so every other
    // saved value stays as it was.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("sf2Path", path);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    return changed;
}

TEST (PluginState, AMovedBankIsFoundByItsNameWhereBanksAreKept)
{
    // movedTo is a folder relative to the home; savedOnWindows replaces the saved path with a
    // Windows-style one that shares only the file name with the bank.
    struct Case
    {
        const char* movedTo;
        bool savedOnWindows;
    };
    // Three destinations relative to the home, the third inside the working folder that
    // IsolatedHome sets up, then the first again with a Windows path in the state.
    const Case cases[] = {
        { ".local/share/Velmora", false },
        { ".local/share/Velmora/Bancos", false },
        { "work/Assets", false },
        { ".local/share/Velmora", true },
    };

    for (const auto& [movedTo, savedOnWindows] : cases)
    {
        SCOPED_TRACE (juce::String (movedTo) + (savedOnWindows ? ", saved on Windows" : ""));
        IsolatedHome home;
        const auto original = writeSoundFont (home.home().getChildFile ("Project/Five.sf2"), 5);

        juce::MemoryBlock saved;
        {
            QuenvarAudioProcessor processor;
            auto error = BankError::none;
            ASSERT_TRUE (processor.loadBank (original, error)) << error;
            processor.selectPreset (3);
            setParameter (processor, "gain", 3.5f);
            saved = stateOf (processor);
        }
        if (savedOnWindows)
            saved = withSavedBankPath (saved, "C:\\Users\\ana\\Bancos\\Five.sf2");

        // Made while the bank lies outside every searched folder, so that
        // nothing opens at start.
        QuenvarAudioProcessor restored;
        ASSERT_EQ (restored.getCurrentBank(), nullptr);
        const auto moved = home.home().getChildFile (movedTo).getChildFile ("Five.sf2");
        moved.getParentDirectory().createDirectory();
        // The move happens after the processor is built and before the restore, so only the
        // restore's search can find the bank.
        ASSERT_TRUE (original.moveFileTo (moved));

        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        const auto bank = restored.getCurrentBank();
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->path, moved.getFullPathName());
        // The preset and gain come back as well, so a bank found by name restores just like one
        // found at its saved path.
        EXPECT_EQ (restored.getSelectedPreset(), 3);
        EXPECT_NEAR (parameterValue (restored, "gain"), 3.5f, 1.0e-3f);
        // An empty missing name shows that a bank found by its name is not reported as missing.
        EXPECT_EQ (restored.getMissingBankName(), "");
    }
}

TEST (PluginState, TheSavedIndexWinsOverTheBanksOwnChoice)
{
    IsolatedHome home;
    const auto folder = home.home().getChildFile ("Mapped");
    const auto bankFile = writeSoundFont (folder.getChildFile ("Four.sf2"), 4);
    // A JSON map beside the bank names P3, so loading selects preset 3, as the first expectation
    // shows.
    folder.getChildFile ("mapa.json").replaceWithText ("{ \"porDefecto\": \"P3\" }");

    juce::MemoryBlock saved;
    {
        QuenvarAudioProcessor processor;
        auto error = BankError::none;
        ASSERT_TRUE (processor.loadBank (bankFile, error));
        EXPECT_EQ (processor.getSelectedPreset(), 3) << "the map chose on loading";
        processor.selectPreset (1);
        saved = stateOf (processor);
    }

    QuenvarAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    // The restore must apply the saved index 1 after the bank loads, overriding the map's choice
    // of 3.
    EXPECT_EQ (restored.getSelectedPreset(), 1);
}

TEST (PluginState, BlocksThatAreNoSavedStateChangeNothing)
{
    IsolatedHome home;
    const auto bankFile = writeSoundFont (home.home().getChildFile ("Three.sf2"), 3);
    QuenvarAudioProcessor processor;
    auto error = BankError::none;
    ASSERT_TRUE (processor.loadBank (bankFile, error));
    processor.selectPreset (2);
    setParameter (processor, "gain", 4.0f);
    // Taken after the bank, preset 2 and gain 4 are set, so a block that changes any of them fails
    // the comparison.
    const Snapshot before (processor);

    const auto good = stateOf (processor);
    // Each broken block starts as a copy of a valid state, so it differs from one only where the
    // lambda writes.
    const auto withBytes = [&] (std::function<void (juce::MemoryBlock&)> change)
    {
        juce::MemoryBlock block (good);
        change (block);
        return block;
    };

    // Eight bytes keep the header but drop all text and the trailing zero. The two count cases set
    // the length field to 0 and to all ones, which reads as -1 when signed. The XML case
    // overwrites every text byte with '<' but keeps the final zero.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> blocks {
        { "8 bytes of a good state", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withBytes ([] (auto& b)
                                    { static_cast<char*> (b.getData())[0] = 'X'; }) },
        { "text count 0", withBytes ([] (auto& b)
                                     { std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); }) },
        { "negative text count", withBytes ([] (auto& b)
                                            { std::memset (static_cast<char*> (b.getData()) + 4, 0xff, 4); }) },
        { "text that is no XML", withBytes ([] (auto& b)
                                            { std::memset (static_cast<char*> (b.getData()) + 8, '<', b.getSize() - 9); }) },
        { "empty", juce::MemoryBlock() },
    };

    // A fixed seed makes the 300 random blocks the same on every run.
    std::minstd_rand random (3);
    for (int i = 0; i < 300; ++i)
    {
        // random() % 200 gives sizes from 0 to 199, so empty blocks and blocks shorter than the
        // header occur as well.
        juce::MemoryBlock block ((size_t) (random() % 200));
        for (size_t b = 0; b < block.getSize(); ++b)
            block[b] = (char) random();
        if (i % 2 == 1 && block.getSize() >= 8) // past the magic, into the count and text
            std::memcpy (block.getData(), "VC2!", 4);
        blocks.emplace_back ("random block " + juce::String (i), std::move (block));
    }

    for (const auto& [what, block] : blocks)
    {
        // Every block goes to the same processor in turn, so each one must leave it exactly as the
        // snapshot taken before all of them.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_TRUE (Snapshot (processor) == before) << what;
    }
}

// The limiter is on in a new processor, kept in the saved state, and on
// again for a state saved before it existed. The host hears its latency.
TEST (PluginState, TheLimiterSettingRoundTripsAndAnOlderStateTurnsItOn)
{
    IsolatedHome home;
    QuenvarAudioProcessor processor;
    // Checked on a fresh processor, before any state is restored.
    EXPECT_TRUE (processor.isLimiterOn());
    processor.prepareToPlay (48000.0, 512);
    // 0.0015 s times 48000 samples per second gives 72.
    EXPECT_EQ (processor.getLatencySamples(), 72) << "1.5 ms at 48 kHz";

    processor.setLimiterOn (false);
    // Turning the limiter off drops the reported latency to 0 at once, with no further
    // prepareToPlay call.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    const auto savedOff = stateOf (processor);
    processor.setLimiterOn (true);
    EXPECT_EQ (processor.getLatencySamples(), 72);
    const auto savedOn = stateOf (processor);

    // Without the property: a state from before the limiter.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (savedOff.getData(), (int) savedOff.getSize());
    ASSERT_NE (xml, nullptr);
    // Off is written as the attribute limiter with the value 0.
    EXPECT_EQ (xml->getStringAttribute ("limiter"), "0");
    xml->removeAttribute ("limiter");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    struct Case
    {
        const char* name;
        // Held by reference; the three blocks outlive the loop.
        const juce::MemoryBlock& state;
        bool on;
    };
    for (const auto& c : { Case { "saved off", savedOff, false }, Case { "saved on", savedOn, true }, Case { "saved before the limiter", older, true } })
    {
        QuenvarAudioProcessor restored;
        // Preparing at 44.1 kHz first makes the latency depend on the restored setting at that
        // rate: 0.0015 times 44100 is 66.15, reported as 66.
        restored.prepareToPlay (44100.0, 512);
        // Starting from the opposite setting means the restore must actively change it; for the
        // older state, off must become on.
        restored.setLimiterOn (! c.on);
        restored.setStateInformation (c.state.getData(), (int) c.state.getSize());
        EXPECT_EQ (restored.isLimiterOn(), c.on) << c.name;
        EXPECT_EQ (restored.getLatencySamples(), c.on ? 66 : 0) << c.name << ": 1.5 ms at 44.1 kHz, or none";
    }
}
