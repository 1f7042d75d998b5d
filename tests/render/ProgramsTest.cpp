/*
 * Checks how the processor presents a bank's instruments as host programs: their count, their
 * names, selection clamped to the list, and the change notice each selection sends. A new
 * processor has 64 voices and no bank, which leaves one nameless program. After loadBankFile, each
 * instrument is a program in the bank's order. A later load keeps the selected position, clamped
 * to the new list.
 */
#include "RenderRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Nine bank-0 instruments and one bank-128 kit make ten programs, and the last shows the bank
// prefix in its name.
std::vector<PresetEntry> tenInstruments()
{
    std::vector<PresetEntry> entries;
    for (int i = 0; i < 9; ++i)
        entries.push_back ({ "Instrument " + juce::String (i), 0, i });
    entries.push_back ({ "Standard", 128, 0 });
    return entries;
}
} // namespace

TEST (Programs, SixtyFourVoicesAndNoBankFromTheStart)
{
    QuenvarAudioProcessor processor;
    EXPECT_EQ (processor.getVoicePool().getNumVoices(), 64);
    EXPECT_EQ (processor.getVoicePool().currentBank(), nullptr);
    EXPECT_EQ (processor.getCurrentBank(), nullptr);
}

TEST (Programs, WithoutABankThereIsOneNamelessProgram)
{
    QuenvarAudioProcessor processor;
    ChangeCounter changes (processor);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (changes.delivered(), 1) << "listeners hear of it all the same";
}

TEST (Programs, InstrumentsAreProgramsSelectedByClampedPosition)
{
    QuenvarAudioProcessor processor;
    loadBankFile (processor, sineInstruments (tenInstruments()));
    ChangeCounter changes (processor);
    // This read discards the count left over from the load, so each check below sees only its own
    // selection's change.
    changes.delivered();

    EXPECT_EQ (processor.getNumPrograms(), 10);

    // Each pair is the asked position and the selected one: -3 clamps to 0 and 1000 clamps to 9.
    const std::pair<int, int> selections[] = { { 3, 3 }, { -3, 0 }, { 1000, 9 }, { 9, 9 }, { 0, 0 } };
    for (const auto& [asked, selected] : selections)
    {
        processor.setCurrentProgram (asked);
        EXPECT_EQ (processor.getCurrentProgram(), selected) << asked;
        EXPECT_EQ (changes.delivered(), 1) << asked;
    }
}

TEST (Programs, NamesCarryTheBankNumberOutsideBankZero)
{
    QuenvarAudioProcessor processor;
    loadBankFile (processor, sineInstruments (tenInstruments()));

    EXPECT_EQ (processor.getProgramName (0), "Instrument 0");
    EXPECT_EQ (processor.getProgramName (9), "128:Standard");
    // Names do not clamp: any position outside the list, on either side, gives an empty name.
    EXPECT_EQ (processor.getProgramName (10), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

// No reader produces a bank without instruments, so one instrument is the
// shortest list there is.
TEST (Programs, AOneInstrumentBankClampsEverySelectionToIt)
{
    QuenvarAudioProcessor processor;
    loadBankFile (processor, sineInstruments ({ { "Solo", 0, 0 } }));
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Solo");
    EXPECT_EQ (processor.getProgramName (1), "");
}

TEST (Programs, SelectionPlaysTheSelectedInstrumentAndSurvivesABankSwapClamped)
{
    RenderRig rig (1);
    loadBankFile (rig.processor, sineInstruments ({ { "A", 0, 0 }, { "B", 0, 1 }, { "C", 0, 2 } }));
    rig.processor.selectPreset (2);

    const auto sound = rig.blocks (20, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } });
    // In this sine bank the instrument at position 2 sounds at 3 × 441 Hz on key 60, so the pitch
    // shows which instrument played.
    EXPECT_NEAR (fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), RenderRig::sampleRate), 3 * 441.0, 1.0);

    // A swap cuts the sounding notes and keeps the position, clamped.
    loadBankFile (rig.processor, sineInstruments ({ { "X", 0, 0 }, { "Y", 0, 1 } }));
    // Position 2 clamps to 1, the last of the two new instruments.
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
    EXPECT_TRUE (isSilent (rig.block()));
    EXPECT_EQ (rig.processor.getCurrentBank()->presets[1].name, "Y");
}
