/*
 * Drives the processor through RenderRig and checks what comes out: silence when idle or without a
 * bank, output gain in decibels, reverb only on stereo buses, notes from the on-screen keyboard,
 * transpose, program changes and the MIDI bank-select rule, and blocks of zero samples. Each test
 * builds a fresh rig, loads a generated bank with loadBankFile, sends MIDI through rig.block,
 * rig.blocks or processBlock directly, and measures the returned audio. Pitch tests use
 * sineInstruments, whose entries in list order are expected at 441, 882 and 1323 Hz. Level tests
 * use constantInstrument's steady 0.5 sample. Change notices are counted with ChangeCounter, which
 * pumps the message loop.
 */
#include "RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Every note in these tests is at full velocity 127, on channel 1 unless a channel is given.
const juce::MidiMessage noteOn (int note, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 127);
}

// Reads only the last sample of a channel. The envelope stages of constantInstrument take no time,
// so by then a held note has settled at its looped level.
float steadyLevel (const juce::AudioBuffer<float>& sound, int channel = 0)
{
    return sound.getSample (channel, sound.getNumSamples() - 1);
}
} // namespace

TEST (RenderPath, IdleBlocksAreSilentWhateverTheParameters)
{
    // The run without a bank checks that the reverb and gain stages add nothing to silence. The
    // run with a bank checks that a loaded bank plays nothing unasked.
    for (const bool withBank : { false, true })
    {
        RenderRig rig;
        if (withBank)
            loadBankFile (rig.processor, constantInstrument());
        rig.setParameter ("gain", 12.0f);
        rig.setParameter ("reverbMix", 1.0f);
        rig.setParameter ("reverbSize", 1.0f);
        rig.setParameter ("transpose", 7.0f);

        EXPECT_TRUE (isSilent (rig.blocks (20))) << (withBank ? "with a bank" : "without a bank");
    }
}

TEST (RenderPath, NotesWithoutABankAreSilent)
{
    RenderRig rig;
    EXPECT_TRUE (isSilent (rig.blocks (10, { { noteOn (60), 0 } })));
}

TEST (RenderPath, OutputGainIsAppliedInDecibels)
{
    struct Case
    {
        float gain, factor;
    };
    // Each factor is 10^(gain/20): for example, -12 dB gives 0.25119 and +12 dB gives 3.98107. The
    // tolerance of 1e-4 is relative to the factor, so -40 dB is held to the same precision as +12
    // dB.
    for (const auto& c : { Case { -12.0f, 0.25119f }, Case { -40.0f, 0.01f }, Case { 12.0f, 3.98107f }, Case { 0.0f, 1.0f } })
    {
        RenderRig rig (1); // mono: no reverb in the way
        loadBankFile (rig.processor, constantInstrument());
        rig.setParameter ("gain", c.gain);
        const auto sound = rig.blocks (4, { { noteOn (60), 0 } });
        // The sample in constantInstrument is 0.5, so dividing the last sample by 0.5 leaves only
        // the applied gain.
        EXPECT_NEAR (steadyLevel (sound) / 0.5f, c.factor, c.factor * 1.0e-4f) << c.gain << " dB";
    }
}

TEST (RenderPath, MonoOutputGetsNoReverbStereoDoes)
{
    for (const int channels : { 1, 2 })
    {
        RenderRig rig (channels);
        // A 0.015 s release ends the voice soon after the note-off, so anything heard in the ten
        // blocks after that can only come from the reverb.
        loadBankFile (rig.processor, constantInstrument (0.015f));
        rig.setParameter ("reverbMix", 1.0f);
        rig.setParameter ("reverbSize", 0.9f);

        rig.blocks (20, { { noteOn (60), 0 } });
        rig.blocks (2, { { juce::MidiMessage::noteOff (1, 60), 0 } });
        const auto after = rig.blocks (10); // the voice is over

        if (channels == 1)
            EXPECT_TRUE (isSilent (after)) << "no tail on a mono bus";
        else
            EXPECT_GT (rms (after.getReadPointer (0), after.getNumSamples()), 1.0e-4f) << "reverb tail";
    }
}

TEST (RenderPath, KeyboardNotesSoundInTheSameBlockAsHostMidi)
{
    RenderRig rig (1); // mono, so no reverb tail hides the note's end
    loadBankFile (rig.processor, constantInstrument());
    // The press goes into the keyboard state and not into the MIDI buffer. It must still start a
    // voice inside the very next block, before its last sample.
    rig.processor.getKeyboardState().noteOn (1, 60, 1.0f);
    const auto sound = rig.block();
    const int first = firstSampleAbove (sound.getReadPointer (0), sound.getNumSamples(), 0.0f);
    EXPECT_GE (first, 0);
    EXPECT_LT (first, RenderRig::blockSize);

    rig.processor.getKeyboardState().noteOff (1, 60, 0.0f);
    rig.blocks (4);
    // The four blocks after the key-off give the release time to finish before the block that is
    // checked for silence.
    EXPECT_TRUE (isSilent (rig.block())) << "the key's release ends the note";
}

TEST (RenderPath, ChangingTransposeWhileHeldDoesNotLeaveTheNoteHanging)
{
    RenderRig rig (1);
    loadBankFile (rig.processor, constantInstrument());
    rig.blocks (4, { { noteOn (60), 0 } });
    // The note-off for key 60 arrives after the transpose has changed, and it must still find and
    // end the voice that key 60 started earlier.
    rig.setParameter ("transpose", 5.0f);
    rig.blocks (4, { { juce::MidiMessage::noteOff (1, 60), 0 } });
    EXPECT_TRUE (isSilent (rig.block()));
}

TEST (RenderPath, ProgramChangeLaterInTheBlockAlreadyAppliesToAnEarlierNote)
{
    RenderRig rig (1);
    loadBankFile (rig.processor, sineInstruments ({ { "Low", 0, 0 }, { "High", 0, 1 } }));

    // The program change sits at sample 100, after the note at sample 0, yet the note plays High
    // at 882 Hz. The processor therefore applies a block's program changes before it starts the
    // block's notes.
    const auto sound = rig.blocks (20, { { noteOn (60), 0 }, { juce::MidiMessage::programChange (1, 1), 100 } });
    EXPECT_NEAR (fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), RenderRig::sampleRate), 882.0, 0.5);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
}

TEST (RenderPath, ProgramChangeKeepsSoundingNotesAndNewNotesUseTheNewInstrument)
{
    RenderRig rig (1);
    loadBankFile (rig.processor, sineInstruments ({ { "Low", 0, 0 }, { "High", 0, 1 } }));

    rig.blocks (2, { { noteOn (60), 0 } });
    // The program change arrives while key 60 is sounding. The held voice keeps the Low instrument
    // at 441 Hz and is not retuned or cut.
    const auto stillLow = rig.blocks (20, { { juce::MidiMessage::programChange (1, 1), 0 } });
    EXPECT_NEAR (fundamentalFrequency (stillLow.getReadPointer (0), stillLow.getNumSamples(), RenderRig::sampleRate), 441.0, 0.5);

    rig.block ({ { juce::MidiMessage::noteOff (1, 60), 0 } });
    // Two quiet blocks let the Low voice end, so the next measurement hears only the new note.
    rig.blocks (2);
    const auto high = rig.blocks (20, { { noteOn (62), 0 } });
    EXPECT_NEAR (fundamentalFrequency (high.getReadPointer (0), high.getNumSamples(), RenderRig::sampleRate), 882.0, 0.5);
}

TEST (RenderPath, BankSelectAndProgramChangeFollowTheMidiRule)
{
    RenderRig rig;
    loadBankFile (rig.processor, sineInstruments ({
        { "Piano", 0, 0 },
        { "Violin", 0, 40 },
        { "Standard", 128, 0 },
        { "Bank 133", 133, 10 },
        { "Bank 261", 261, 10 },
        { "Bank 256", 256, 10 },
    }));
    ChangeCounter changes (rig.processor);
    // Drains any notices left over from loading the bank, so each step counts only its own.
    changes.delivered();

    using M = juce::MidiMessage;
    struct Step
    {
        const char* name;
        std::vector<M> messages;
        int expectedProgram;
        bool changeSent;
    };
    // The bank number is controller 0 shifted left seven bits, plus controller 32. For example, 1
    // and 5 give 133, and a later controller 0 of 2 keeps the 5, giving 261. The controllers act
    // on every channel alike. The expected program is the entry's position in the list given to
    // sineInstruments. Bank 5 is unknown, so program 2 is taken as position 2, and a position past
    // the six entries leaves the program as it was.
    const Step steps[] = {
        { "program 40 in bank 0", { M::programChange (1, 40) }, 1, true },
        { "program 0 in bank 128", { M::controllerEvent (3, 0, 1), M::programChange (3, 0) }, 2, true },
        { "bank 133 from two controllers on different channels",
          { M::controllerEvent (2, 0, 1), M::controllerEvent (5, 32, 5), M::programChange (9, 10) }, 3, true },
        { "controller 0 keeps the low seven bits: bank 261", { M::controllerEvent (1, 0, 2), M::programChange (1, 10) }, 4, true },
        { "controller 32 replaces them: bank 256", { M::controllerEvent (1, 32, 0), M::programChange (1, 10) }, 5, true },
        { "an unknown bank takes the program as position", { M::controllerEvent (1, 0, 0), M::controllerEvent (1, 32, 5), M::programChange (1, 2) }, 2, true },
        { "a program beyond the list selects nothing", { M::programChange (1, 7) }, 2, false },
        { "other controllers do not touch the bank", { M::controllerEvent (1, 7, 100), M::controllerEvent (1, 33, 9), M::programChange (1, 7) }, 2, false },
    };

    for (const auto& step : steps)
    {
        juce::AudioBuffer<float> buffer (2, RenderRig::blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& message : step.messages)
            midi.addEvent (message, position += 10);

        const auto before = midi.getNumEvents();
        rig.processor.processBlock (buffer, midi);

        // The ChangeCounter functions pump the message loop: arrivesWithin polls in 10 ms steps
        // until a notice comes or the limit ends, and delivered (100) waits 100 ms and then
        // returns the count.
        EXPECT_EQ (rig.processor.getCurrentProgram(), step.expectedProgram) << step.name;
        // An expected change may take long on a busy machine; an unexpected
        // one would come as soon as an expected one does.
        if (step.changeSent)
            EXPECT_TRUE (changes.arrivesWithin (10000)) << step.name;
        else
            EXPECT_EQ (changes.delivered (100), 0) << step.name;
        EXPECT_EQ (midi.getNumEvents(), before) << "the MIDI is left as it came";
    }
}

TEST (RenderPath, ProgramChangeWithoutABankChangesNothing)
{
    RenderRig rig;
    ChangeCounter changes (rig.processor);
    // Clears any notices from construction, so the zero below counts only the program change.
    changes.delivered();
    rig.block ({ { juce::MidiMessage::programChange (1, 3), 0 } });
    EXPECT_EQ (rig.processor.getCurrentProgram(), 0);
    EXPECT_EQ (changes.delivered (100), 0);
}

// A host block may hold a program change and the notes meant for it on one
// sample, anywhere in the block: every one of them is played, at its sample,
// by the instrument of the last program change.
TEST (RenderPath, NotesOnTheSampleOfAProgramChangePlayAtTheirSampleWithTheNewInstrument)
{
    using M = juce::MidiMessage;
    struct Case
    {
        const char* name;
        std::vector<M> messagesOnOneSample;
        double frequency;
    };
    // The bank-select case picks bank 128, program 0, which is the third entry, so it sounds at
    // three times the Low frequency.
    const Case cases[] = {
        { "program change, then note", { M::programChange (1, 1), noteOn (60) }, 882.0 },
        { "two program changes, then note", { M::programChange (1, 1), M::programChange (1, 0), noteOn (60) }, 441.0 },
        { "bank select, program change, note", { M::controllerEvent (1, 0, 1), M::programChange (1, 0), noteOn (60) }, 1323.0 },
    };

    for (const auto& c : cases)
        for (const int position : { 0, 200, RenderRig::blockSize - 1 })
        {
            // Each case is tried at the block's first sample, in its middle and at its last
            // sample.
            SCOPED_TRACE (testing::Message() << c.name << " at sample " << position);
            RenderRig rig (1);
            loadBankFile (rig.processor, sineInstruments ({ { "Low", 0, 0 }, { "High", 0, 1 }, { "Other bank", 128, 0 } }));

            juce::AudioBuffer<float> sound (1, 20 * RenderRig::blockSize);
            juce::MidiBuffer midi;
            for (const auto& message : c.messagesOnOneSample)
                midi.addEvent (message, position);
            juce::AudioBuffer<float> block (1, RenderRig::blockSize);
            for (int b = 0; b < 20; ++b)
            {
                rig.processor.processBlock (block, midi);
                // The events are sent in the first block only, so the following nineteen blocks
                // just let the note play.
                midi.clear();
                sound.copyFrom (0, b * RenderRig::blockSize, block, 0, 0, RenderRig::blockSize);
            }

            const auto* samples = sound.getReadPointer (0);
            const int onset = firstSampleAbove (samples, sound.getNumSamples(), 1.0e-4f);
            // The onset may fall from 31 samples before the events' sample up to 1 sample after
            // it.
            EXPECT_GE (onset, position - 31) << "the synthesiser starts a note at most one sub-block early";
            EXPECT_LE (onset, position + 1);
            // The first block is left out of the measurement, so the note's onset does not pull
            // the fundamental estimate off.
            EXPECT_NEAR (fundamentalFrequency (samples + RenderRig::blockSize, sound.getNumSamples() - RenderRig::blockSize, RenderRig::sampleRate), c.frequency, 0.5);
        }
}

// Hosts may call with a block of no samples (the render tool gives each
// program change one): its events still take effect, and a key pressed on
// the on-screen keyboard just before it is not lost.
TEST (RenderPath, BlocksWithoutSamplesStillPlayTheirEvents)
{
    // A buffer of one channel and zero samples, shared by both halves of this test.
    juce::AudioBuffer<float> empty (1, 0);
    {
        RenderRig rig (1);
        loadBankFile (rig.processor, sineInstruments ({ { "Low", 0, 0 }, { "High", 0, 1 } }));
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, 1), 0);
        midi.addEvent (noteOn (60), 0);
        rig.processor.processBlock (empty, midi);
        EXPECT_EQ (rig.processor.getCurrentProgram(), 1);

        const auto sound = rig.blocks (20);
        // Both events are applied during the empty call, so sound starts within the first sample
        // of the following block.
        EXPECT_LE (firstSampleAbove (sound.getReadPointer (0), sound.getNumSamples(), 1.0e-4f), 1) << "from the next block's start";
        EXPECT_NEAR (fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), RenderRig::sampleRate), 882.0, 0.5);
    }
    {
        RenderRig rig (1);
        loadBankFile (rig.processor, constantInstrument());
        rig.processor.getKeyboardState().noteOn (1, 60, 1.0f);
        juce::MidiBuffer midi;
        // The empty block must take up the pending key press even though it renders nothing, and
        // the key then sounds in the blocks that follow.
        rig.processor.processBlock (empty, midi);
        EXPECT_FALSE (isSilent (rig.blocks (4))) << "the key pressed before the empty block sounds";
    }
}
