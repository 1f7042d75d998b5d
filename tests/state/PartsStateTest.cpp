/*
 * Checks that a saved multi-part state brings back each part's instrument, mute and solo in a
 * fresh processor. It covers a bank file that has been reordered, moved, had one entry renamed or
 * lost one entry. It also checks that a one-instrument state carries no part data and turns parts
 * mode off. Each bank is written to disk by writeSoundFont from a list of entries, saved through
 * one processor and restored into another. partName then reads back what each channel plays.
 */
#include "processor/QuenvarAudioProcessor.h"
#include "support/BankErrorNames.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// One preset to write: its name and the bank and program numbers under which the bank file lists
// it.
struct Entry
{
    juce::String name;
    int bank, program;
};

// Sixteen melodic instruments, a variation and a kit: one for every part.
std::vector<Entry> partsEntries()
{
    // Eighteen entries in all. The melodic ones take bank 0 with programs 0 to 15, so each is told
    // apart by its program alone.
    std::vector<Entry> entries;
    for (int program = 0; program < 16; ++program)
        entries.push_back ({ "Melody " + juce::String (program), 0, program });
    entries.push_back ({ "Variation", 8, 3 });
    entries.push_back ({ "Kit", 128, 0 });
    return entries;
}

juce::File writeSoundFont (const juce::File& file, const std::vector<Entry>& entries)
{
    // Each preset has its own instrument, and each instrument plays the one shared sine sample, so
    // entries differ only by name, bank and program.
    Sf2Writer sf2;
    const int sample = sf2.addSample (sineTable (1000, 100.0), 44100, 60);
    for (const auto& entry : entries)
    {
        const int instrument = sf2.addInstrument (entry.name, { { Sf2Writer::sample (sample) } });
        sf2.addPreset (entry.name, entry.bank, entry.program, { { Sf2Writer::instrument (instrument) } });
    }
    file.getParentDirectory().createDirectory();
    // The old file is removed before writing, so a case that rewrites the bank at the same path
    // starts from no file.
    file.deleteFile();
    sf2.writeTo (file);
    return file;
}

juce::String partName (QuenvarAudioProcessor& processor, int channel)
{
    const auto bank = processor.getCurrentBank();
    // The cast turns a negative index into a very large one, so it fails the bound check below
    // and, like a missing bank, gives an empty name.
    const auto index = (size_t) processor.getPartPreset (channel);
    return bank != nullptr && index < bank->presets.size() ? bank->presets[index].name : juce::String();
}

juce::MemoryBlock stateOf (QuenvarAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// What each part was given: part c plays entry (c * 7 + 2) mod 18, so the
// kit and the variation are among them, on channels other than 10.
int savedEntry (int channel)
{
    // For example, channel 1 gets 9, channel 2 gets 16 (the variation), channel 10 gets 0 and
    // channel 15 gets 17 (the kit); 7 shares no factor with 18, so channels 1 to 16 all get
    // different entries.
    return (channel * 7 + 2) % 18;
}
} // namespace

TEST (PartsState, SixteenPartsRestoreByBankProgramAndName)
{
    // One way the bank may change between saving and restoring; moved means the edited bank is
    // written under the data folder instead of at the original path.
    struct Case
    {
        const char* what;
        bool moved;
        std::function<void (std::vector<Entry>&)> edit;
        std::map<int, juce::String> otherwise; // channel: what it plays instead of its saved instrument
    };
    const Case cases[] = {
        { "the same bank", false, [] (std::vector<Entry>&) {}, {} },
        { "the list in another order", false, [] (std::vector<Entry>& e)
          { std::reverse (e.begin(), e.end()); },
          {} },
        { "moved, and in another order", true, [] (std::vector<Entry>& e)
          { std::rotate (e.begin(), e.begin() + 5, e.end()); },
          {} },
        // Channel 1 had entry 9, channel 2 entry 16 (the variation).
        { "an instrument renamed: found by bank and program", false, [] (std::vector<Entry>& e)
          { e[9].name = "Renamed"; std::reverse (e.begin(), e.end()); },
          { { 1, "Renamed" } } },
        { "an instrument gone: the part keeps its power-on one", false, [] (std::vector<Entry>& e)
          { e.erase (e.begin() + 16); },
          { { 2, "Melody 0" } } },
    };

    for (const auto& c : cases)
    {
        // Each case builds its own TemporaryHome and writes its own bank, so files from an earlier
        // case play no part.
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        const auto original = writeSoundFont (home.home().getChildFile ("Project/Parts.sf2"), partsEntries());
        // An untouched copy of the list: the expected names come from it, not from the edited one.
        const auto entries = partsEntries();

        juce::MemoryBlock saved;
        {
            // The saving processor goes out of scope before the restore, so the restored one
            // shares nothing with it but the saved bytes.
            QuenvarAudioProcessor processor;
            auto error = BankError::none;
            ASSERT_TRUE (processor.loadBank (original, error)) << error;
            processor.setPartsMode (true);
            for (int channel = 1; channel <= 16; ++channel)
                processor.selectPartPreset (channel, savedEntry (channel));
            // One muted and one soloed part check that these flags come back on their own channel
            // and on no other.
            processor.setPartMuted (3, true);
            processor.setPartSolo (5, true);
            saved = stateOf (processor);
        }

        auto edited = entries;
        c.edit (edited);
        auto bankFile = original;
        if (c.moved)
        {
            // The original is removed, so the restore can only succeed by finding the rewritten
            // bank in the data folder.
            original.deleteFile();
            bankFile = home.dataFolder().getChildFile ("Velmora/Parts.sf2");
        }
        // The edited bank goes where the restore will look: the original path, or the data folder
        // when moved.
        writeSoundFont (bankFile, edited);

        QuenvarAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_NE (restored.getCurrentBank(), nullptr);
        EXPECT_EQ (restored.getCurrentBank()->path, bankFile.getFullPathName());
        EXPECT_TRUE (restored.isPartsMode());
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto found = c.otherwise.find (channel);
            // A channel listed in otherwise expects that name; every other channel expects the
            // name its saved entry had, whatever the edit did to the indices. For example, in the
            // renamed case channel 1 expects Renamed, since entry 9 kept bank 0 and program 9.
            const auto expected = found != c.otherwise.end() ? found->second : entries[(size_t) savedEntry (channel)].name;
            EXPECT_EQ (partName (restored, channel), expected) << "channel " << channel;
            // Only channel 3 may be muted and only channel 5 soloed after the restore.
            EXPECT_EQ (restored.isPartMuted (channel), channel == 3) << channel;
            EXPECT_EQ (restored.isPartSolo (channel), channel == 5) << channel;
        }
    }
}

// One-instrument mode writes nothing of parts, so its states stay as they
// were; a state without parts turns parts mode off.
TEST (PartsState, OneInstrumentStatesCarryNoPartsAndTurnPartsOff)
{
    TemporaryHome home;
    const auto bankFile = writeSoundFont (home.home().getChildFile ("Project/Parts.sf2"), partsEntries());

    QuenvarAudioProcessor processor;
    auto error = BankError::none;
    ASSERT_TRUE (processor.loadBank (bankFile, error)) << error;
    processor.selectPreset (4);
    const auto oneInstrument = stateOf (processor);
    // The saved bytes are decoded back into XML to see that one-instrument mode wrote no parts
    // attribute and no Parts child.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (oneInstrument.getData(), (int) oneInstrument.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("partsMode"));
    EXPECT_EQ (xml->getChildByName ("Parts"), nullptr);

    processor.setPartsMode (true);
    processor.selectPartPreset (1, 7);
    // Turning parts on and giving part 1 entry 7 must change the saved bytes, so the final byte
    // comparison cannot pass by chance.
    EXPECT_NE (stateOf (processor), oneInstrument);

    // Restoring the earlier state over a processor in parts mode must switch parts off and bring
    // back preset 4.
    processor.setStateInformation (oneInstrument.getData(), (int) oneInstrument.getSize());
    EXPECT_FALSE (processor.isPartsMode());
    EXPECT_EQ (processor.getSelectedPreset(), 4);
    EXPECT_EQ (stateOf (processor), oneInstrument) << "saved again, byte for byte";
}
