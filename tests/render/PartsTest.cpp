/*
 * Checks parts mode, where each MIDI channel is a part with its own preset, bank select, drum
 * state, voices, mute, solo and reverb send. Each test builds a PartsRig, which loads a bank of
 * sine instruments and turns parts mode on. It then feeds MIDI through rig.block and inspects the
 * voice pool or the output. playedOn turns the newest active voice on a channel back into a preset
 * name by matching its region's address against the bank's preset regions, so most checks compare
 * instrument names rather than sound.
 */
#include "RenderRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// Entries are name, bank, program, and bank 128 holds the kits Standard and Room. The tests rely
// on this order: position 1 is Strings and position 4 is Standard, as getPartPreset reports them.
const std::vector<PresetEntry> generalMidiEntries {
    { "Piano", 0, 0 },      { "Strings", 0, 48 }, { "Strings Var", 8, 48 },
    { "Brass", 0, 56 },     { "Standard", 128, 0 }, { "Room", 128, 8 },
};

juce::MidiMessage controller (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

juce::MidiMessage sysEx (std::initializer_list<int> bytes)
{
    std::vector<uint8_t> data;
    for (const int b : bytes)
        data.push_back ((uint8_t) b);
    // JUCE keeps a system exclusive message whole, F0 to F7.
    return juce::MidiMessage (data.data(), (int) data.size());
}

const juce::MidiMessage gmSystemOn = sysEx ({ 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 });

// GS "use for rhythm part" for a GS part number (0 is channel 10).
juce::MidiMessage rhythmPart (int gsPart, int map)
{
    // The second address byte carries the GS part number in its low four bits. The cases further
    // down pair parts 1 to 9 with channels 1 to 9, 0 with channel 10, and 0xa to 0xf with channels
    // 11 to 16.
    const int address[] = { 0x40, 0x10 | gsPart, 0x15, map };
    int sum = 0;
    for (const int b : address)
        sum += b;
    // The checksum makes the four address bytes plus itself a multiple of 128. For part 2 and map
    // 1, the bytes 0x40, 0x12, 0x15 and 0x01 sum to 104, so the checksum is 24. The outer % 128
    // turns a sum that is already a multiple into 0 rather than 128.
    return sysEx ({ 0xf0, 0x41, 0x10, 0x42, 0x12, address[0], address[1], address[2], address[3], (128 - sum % 128) % 128, 0xf7 });
}

// The name of the instrument the newest note on `channel` plays, or "" when
// no note sounds there.
juce::String playedOn (QuenvarAudioProcessor& processor, int channel)
{
    const auto bank = processor.getCurrentBank();
    const auto& pool = processor.getVoicePool();
    const Region* region = nullptr;
    // newest starts at 0 and only a larger serial replaces it, so among active voices on the
    // channel the one with the highest note serial gives the region.
    uint64_t newest = 0;
    for (int v = 0; v < pool.getNumVoices(); ++v)
    {
        const auto* voice = pool.getVoice (v);
        if (voice->isVoiceActive() && voice->hold().isOnChannel (channel) && voice->noteSerial() > newest)
        {
            newest = voice->noteSerial();
            region = voice->currentRegion();
        }
    }
    // The region is matched by address, not by value, against every preset's region list, and the
    // position of the list that owns it names the instrument. A null region skips the search and
    // returns the empty string.
    for (size_t i = 0; region != nullptr && i < bank->presetRegions.size(); ++i)
        for (const auto& candidate : bank->presetRegions[i])
            if (&candidate == region)
                return bank->presets[i].name;
    return {};
}

struct PartsRig : RenderRig
{
    // Defaults to the entries above; a test passes its own list to build a bank without kits.
    // Parts mode is switched on after the bank is loaded.
    explicit PartsRig (const std::vector<PresetEntry>& entries = generalMidiEntries)
    {
        loadBankFile (processor, sineInstruments (entries));
        processor.setPartsMode (true);
    }
};
} // namespace

TEST (Parts, EachChannelPlaysTheInstrumentItsOwnBankSelectAndProgramChoose)
{
    struct Case
    {
        const char* what;
        int channel;
        int bankMsb; // -1: not sent
        int bankLsb;
        int firstProgram; // -1: not sent
        // Like the other -1 fields, a program of -1 is not sent, so the channel keeps its power-on
        // program.
        int program;
        const char* plays;
    };
    const Case cases[] = {
        { "no program change: bank 0 program 0", 1, -1, -1, -1, -1, "Piano" },
        { "a program of bank 0", 1, -1, -1, -1, 48, "Strings" },
        { "a GS variation the bank has", 2, 8, -1, -1, 48, "Strings Var" },
        { "a variation the bank lacks plays bank 0", 3, 8, -1, -1, 56, "Brass" },
        { "GM2's melodic bank plays bank 0", 4, 121, 0, -1, 48, "Strings" },
        { "XG's variation by controller 32 is ignored", 5, 0, 8, -1, 48, "Strings" },
        { "a program missing from bank 0 too keeps the instrument", 6, -1, -1, 56, 99, "Brass" },
        { "channel 10 plays the standard kit", 10, -1, -1, -1, -1, "Standard" },
        { "channel 10 takes programs from the percussion bank", 10, -1, -1, -1, 8, "Room" },
        { "a kit the bank lacks is the standard kit", 10, -1, -1, 8, 25, "Standard" },
        { "a drum part's bank select is ignored", 10, 0, -1, -1, 8, "Room" },
        { "channel 11 is an ordinary part", 11, -1, -1, -1, -1, "Piano" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh rig for each case, so one case's bank and program state does not reach the next.
        PartsRig rig;
        // Each message goes in its own block, in this order: an earlier program, bank select MSB
        // (controller 0), LSB (controller 32), then the program that should pick up the bank. The
        // notes come after all of them.
        if (c.firstProgram >= 0)
            rig.block ({ { juce::MidiMessage::programChange (c.channel, c.firstProgram), 0 } });
        if (c.bankMsb >= 0)
            rig.block ({ { controller (c.channel, 0, c.bankMsb), 0 } });
        if (c.bankLsb >= 0)
            rig.block ({ { controller (c.channel, 32, c.bankLsb), 0 } });
        if (c.program >= 0)
            rig.block ({ { juce::MidiMessage::programChange (c.channel, c.program), 0 } });
        // Every other channel plays on untouched.
        const int other = c.channel == 1 ? 2 : 1;
        // Both notes start at sample 100 of a later block, after every message has been applied.
        rig.block ({ { juce::MidiMessage::noteOn (c.channel, 60, 0.8f), 100 }, { juce::MidiMessage::noteOn (other, 62, 0.8f), 100 } });
        EXPECT_EQ (playedOn (rig.processor, c.channel), c.plays);
        EXPECT_EQ (playedOn (rig.processor, other), "Piano");
    }
}

// A bank with no banks of its own has no percussion bank: channel 10 is a
// part like the others.
TEST (Parts, WithoutAPercussionBankChannelTenIsAnOrdinaryPart)
{
    // Both presets are in bank 0, so the bank holds no kit at all.
    PartsRig rig ({ { "Piano", 0, 0 }, { "Strings", 0, 48 } });
    rig.block ({ { juce::MidiMessage::noteOn (10, 60, 0.8f), 0 } });
    EXPECT_EQ (playedOn (rig.processor, 10), "Piano");
    rig.block ({ { juce::MidiMessage::programChange (10, 48), 0 }, { juce::MidiMessage::noteOn (10, 62, 0.8f), 10 } });
    EXPECT_EQ (playedOn (rig.processor, 10), "Strings");
}

// A program change acts at its own sample: the note sounding keeps its
// instrument, the next note plays the new one.
TEST (Parts, AProgramChangeWhileANoteSoundsActsOnLaterNotesOnly)
{
    PartsRig rig;
    // All three events fall in one block, at samples 0, 200 and 300, so the program change must
    // take effect between the two notes within the block.
    rig.block ({ { juce::MidiMessage::noteOn (1, 60, 0.8f), 0 },
                 { juce::MidiMessage::programChange (1, 48), 200 },
                 { juce::MidiMessage::noteOn (1, 64, 0.8f), 300 } });

    const auto bank = rig.processor.getCurrentBank();
    // Maps each active voice's note to its region; a key held by several voices keeps only the
    // last one's region.
    std::map<int, const Region*> regionOfKey;
    const auto& pool = rig.processor.getVoicePool();
    for (int v = 0; v < pool.getNumVoices(); ++v)
        if (pool.getVoice (v)->isVoiceActive())
            regionOfKey[pool.getVoice (v)->getCurrentlyPlayingNote()] = pool.getVoice (v)->currentRegion();

    ASSERT_EQ (regionOfKey.size(), 2u);
    EXPECT_EQ (regionOfKey[60], &bank->presetRegions[0].front()) << "Piano";
    EXPECT_EQ (regionOfKey[64], &bank->presetRegions[1].front()) << "Strings";
    // getPartPreset gives the position in the bank's preset list, and 1 is Strings.
    EXPECT_EQ (rig.processor.getPartPreset (1), 1);
}

TEST (Parts, SystemResetsPutEveryPartBackToItsPowerOnProgramAndControllers)
{
    const std::pair<const char*, juce::MidiMessage> resets[] = {
        { "GM System On", gmSystemOn },
        { "GM2 System On", sysEx ({ 0xf0, 0x7e, 0x7f, 0x09, 0x03, 0xf7 }) },
        { "GS Reset", sysEx ({ 0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7 }) },
        { "XG System On", sysEx ({ 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 }) },
        { "XG System On, device 4", sysEx ({ 0xf0, 0x43, 0x13, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 }) },
    };

    for (const auto& [name, reset] : resets)
    {
        SCOPED_TRACE (name);
        PartsRig rig;
        // Before the reset, channel 1 gets program 48, volume (controller 7) 30 and send
        // (controller 91) 0. Channel 10 gets program 8, and rhythmPart makes channel 2 a drum
        // part. That gives every kind of part state something for the reset to undo.
        rig.block ({ { juce::MidiMessage::programChange (1, 48), 0 },
                     { controller (1, 7, 30), 0 },
                     { controller (1, 91, 0), 0 },
                     { juce::MidiMessage::programChange (10, 8), 0 },
                     { rhythmPart (2, 1), 0 } });
        ASSERT_EQ (rig.processor.getPartPreset (1), 1);
        // Position 4 is Standard in generalMidiEntries.
        ASSERT_EQ (rig.processor.getPartPreset (2), 4) << "channel 2 became a drum part";

        // The notes come 10 samples after the reset in the same block, so the reset must act
        // before them.
        rig.block ({ { reset, 0 },
                     { juce::MidiMessage::noteOn (1, 60, 0.8f), 10 },
                     { juce::MidiMessage::noteOn (2, 60, 0.8f), 10 },
                     { juce::MidiMessage::noteOn (10, 60, 0.8f), 10 } });
        EXPECT_EQ (playedOn (rig.processor, 1), "Piano");
        EXPECT_EQ (playedOn (rig.processor, 2), "Piano");
        EXPECT_EQ (playedOn (rig.processor, 10), "Standard");
        // Controller 7 must return to 100, not merely move away from 30.
        EXPECT_EQ (rig.processor.getChannelStates().channel (1).controller (7), 100);
    }
}

// Anything else that looks like a reset is not one.
TEST (Parts, OtherSystemExclusiveMessagesChangeNoPart)
{
    // Each of these differs from a reset in a byte or in length, and none may undo channel 1's
    // program 48.
    const juce::MidiMessage others[] = {
        sysEx ({ 0xf0, 0x7e, 0x7f, 0x09, 0x02, 0xf7 }), // GM System Off
        sysEx ({ 0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7e, 0x00, 0x42, 0xf7 }),
        sysEx ({ 0xf0, 0x43, 0x20, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 }), // an XG dump, not a parameter change
        sysEx ({ 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0x00, 0xf7 }),
    };
    for (const auto& other : others)
    {
        PartsRig rig;
        rig.block ({ { juce::MidiMessage::programChange (1, 48), 0 }, { other, 10 } });
        // These cases have no SCOPED_TRACE, so the message's bytes in hex identify a failing one.
        EXPECT_EQ (rig.processor.getPartPreset (1), 1) << juce::String::toHexString (other.getRawData(), other.getRawDataSize());
    }
}

TEST (Parts, GsRhythmPartMessagesMakeADrumPartAndUndoIt)
{
    struct Case
    {
        int gsPart;
        int channel;
    };
    // Pairs of GS part number and the channel that part addresses.
    const Case cases[] = { { 1, 1 }, { 9, 9 }, { 0xa, 11 }, { 0xf, 16 } };
    for (const auto& [gsPart, channel] : cases)
    {
        SCOPED_TRACE (channel);
        PartsRig rig;
        // Each step plays a new key, so playedOn, which reads the newest note, sees only that
        // step. Map 2 makes a drum part playing Standard, program 8 picks Room, program 48 has no
        // kit so Standard plays, and map 0 makes the part melodic again with program 48 read from
        // bank 0.
        rig.block ({ { rhythmPart (gsPart, 2), 0 }, { juce::MidiMessage::noteOn (channel, 60, 0.8f), 10 } });
        EXPECT_EQ (playedOn (rig.processor, channel), "Standard");
        rig.block ({ { juce::MidiMessage::programChange (channel, 8), 0 }, { juce::MidiMessage::noteOn (channel, 61, 0.8f), 10 } });
        EXPECT_EQ (playedOn (rig.processor, channel), "Room");
        rig.block ({ { juce::MidiMessage::programChange (channel, 48), 0 }, { juce::MidiMessage::noteOn (channel, 62, 0.8f), 10 } });
        EXPECT_EQ (playedOn (rig.processor, channel), "Standard") << "no kit 48: the standard kit";
        rig.block ({ { rhythmPart (gsPart, 0), 0 }, { juce::MidiMessage::noteOn (channel, 63, 0.8f), 10 } });
        EXPECT_EQ (playedOn (rig.processor, channel), "Strings") << "program 48 again, in bank 0";
    }

    PartsRig rig;
    // Part 0 addresses channel 10, and map 0 takes its kit away, so it plays bank 0 program 0.
    rig.block ({ { rhythmPart (0, 0), 0 }, { juce::MidiMessage::noteOn (10, 60, 0.8f), 10 } });
    EXPECT_EQ (playedOn (rig.processor, 10), "Piano") << "GS part 0 is channel 10";
}

// Part 2 starts its notes first, so the oldest note of all is its own; part
// 1 holds most of the voices, so it gives one up for part 3.
TEST (Parts, ThePartHoldingMostVoicesGivesOneUpItsOldestFirst)
{
    PartsRig rig;
    const auto& pool = rig.processor.getVoicePool();
    juce::MidiBuffer midi;
    // Part 2's four notes come first in the buffer, then part 1 fills every remaining voice, all
    // at sample 0. The buffer's order alone decides which notes are oldest.
    for (int key = 0; key < 4; ++key)
        midi.addEvent (juce::MidiMessage::noteOn (2, 40 + key, 0.8f), 0);
    for (int key = 0; key < pool.getNumVoices() - 4; ++key)
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + key, 0.8f), 0);
    juce::AudioBuffer<float> buffer (2, RenderRig::blockSize);
    rig.processor.processBlock (buffer, midi);
    // Every voice must be busy, so the next note has to take one.
    ASSERT_EQ (pool.activeVoiceCount(), pool.getNumVoices());

    auto keysOn = [&] (int channel)
    {
        std::set<int> keys;
        for (int v = 0; v < pool.getNumVoices(); ++v)
            if (pool.getVoice (v)->isVoiceActive() && pool.getVoice (v)->hold().isOnChannel (channel))
                keys.insert (pool.getVoice (v)->getCurrentlyPlayingNote());
        return keys;
    };

    // Part 1 holds all but four voices, so it gives up its own oldest note, key 30, even though
    // part 2's notes are older.
    rig.block ({ { juce::MidiMessage::noteOn (3, 70, 0.8f), 0 } });
    EXPECT_EQ (keysOn (2).size(), 4u) << "part 2 keeps its fair share";
    EXPECT_EQ (keysOn (1).count (30), 0u) << "part 1's oldest note went";
    EXPECT_EQ (keysOn (1).size(), (size_t) pool.getNumVoices() - 5);
    EXPECT_EQ (keysOn (3).size(), 1u);

    // A released note goes before any held one, whatever its part.
    rig.block ({ { juce::MidiMessage::noteOff (2, 41), 0 }, { juce::MidiMessage::noteOn (3, 71, 0.8f), 1 } });
    // The note-off on part 2 key 41 comes one sample before part 3's second note. That released
    // voice is the one taken, and part 1 loses nothing more.
    EXPECT_EQ (keysOn (2), (std::set<int> { 40, 42, 43 }));
    EXPECT_EQ (keysOn (1).size(), (size_t) pool.getNumVoices() - 5);
}

// Two parts play the same kit, whose hi-hats share exclusive class 1.
TEST (Parts, AnExclusiveClassCutsNotesOfItsOwnPartOnly)
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (sineTable (4410, 100.0), 44100, 60, 0, 4410);
    // Every key of the one zone carries exclusive class 1. sampleModes 1 keeps the sample looping,
    // so notes stay active until something cuts them.
    const int kit = sf2.addInstrument ("Hats", { { Sf2Writer::gen (sf2::exclusiveClass, 1), Sf2Writer::sample (sample),
                                                   Sf2Writer::gen (sf2::sampleModes, 1) } });
    sf2.addPreset ("Piano", 0, 0, { { Sf2Writer::instrument (kit) } });
    sf2.addPreset ("Standard", 128, 0, { { Sf2Writer::instrument (kit) } });

    RenderRig rig;
    loadBankFile (rig.processor, writeBank (sf2, "hats"));
    rig.processor.setPartsMode (true);
    // Channel 11 is pointed at position 1, the kit, by hand; channel 10 already plays it, as the
    // assert checks.
    rig.processor.selectPartPreset (11, 1);
    ASSERT_EQ (rig.processor.getPartPreset (10), 1);

    rig.block ({ { juce::MidiMessage::noteOn (10, 42, 0.8f), 0 }, { juce::MidiMessage::noteOn (11, 42, 0.8f), 0 } });
    // Key 46 on channel 10 must cut only channel 10's key 42, so channel 11's key 42 sounds on.
    rig.block ({ { juce::MidiMessage::noteOn (10, 46, 0.8f), 0 } });

    std::multiset<std::pair<int, int>> sounding; // (channel, key)
    const auto& pool = rig.processor.getVoicePool();
    for (int v = 0; v < pool.getNumVoices(); ++v)
        if (pool.getVoice (v)->isVoiceActive())
            sounding.insert ({ pool.getVoice (v)->hold().channel, pool.getVoice (v)->getCurrentlyPlayingNote() });
    EXPECT_EQ (sounding, (std::multiset<std::pair<int, int>> { { 10, 46 }, { 11, 42 } }));
}

// A muted part, or one left out of a solo, plays silently; its notes run
// on, so it sounds again where it has got to. The meter reads it all along.
TEST (Parts, MuteAndSoloSilenceAPartWhileItsMeterMoves)
{
    PartsRig rig;
    // With no reverb the output is the dry parts alone, so the two parts' levels add as the cases
    // expect.
    rig.setParameter ("reverbMix", 0.0f);
    rig.block ({ { juce::MidiMessage::noteOn (1, 60, 0.8f), 0 }, { juce::MidiMessage::noteOn (2, 60, 0.8f), 0 } });
    auto& processor = rig.processor;
    const float bothPlaying = rig.block().getMagnitude (0, RenderRig::blockSize);
    ASSERT_GT (bothPlaying, 0.0f);
    // takePartPeak reads a part's peak and resets it. A second read in a row gives 0, and so does
    // part 3, which plays nothing.
    EXPECT_GT (processor.takePartPeak (1), 0.0f);
    EXPECT_EQ (processor.takePartPeak (1), 0.0f) << "taken";
    EXPECT_EQ (processor.takePartPeak (3), 0.0f);

    struct Case
    {
        const char* what;
        bool mute1, solo1, mute2, solo2;
        bool hears1, hears2;
    };
    // A mute outweighs a solo, and once any part is soloed only soloed parts sound. In "soloed and
    // muted", part 2 is silent while part 1, soloed, plays.
    const Case cases[] = {
        { "nothing set", false, false, false, false, true, true },
        { "part 1 muted", true, false, false, false, false, true },
        { "part 2 soloed", false, false, false, true, false, true },
        { "both soloed", false, true, false, true, true, true },
        { "soloed and muted", false, true, true, true, true, false },
        { "both muted", true, false, true, false, false, false },
    };

    // Both parts play the same sine: each alone makes half the output.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All four flags are set every time, so a case never inherits the one before.
        processor.setPartMuted (1, c.mute1);
        processor.setPartSolo (1, c.solo1);
        processor.setPartMuted (2, c.mute2);
        processor.setPartSolo (2, c.solo2);
        EXPECT_EQ (processor.isPartMuted (1), c.mute1);
        EXPECT_EQ (processor.isPartSolo (2), c.solo2);
        const float level = rig.block().getMagnitude (0, RenderRig::blockSize);
        // One part heard gives bothPlaying × 1 / 2 and none gives 0, within 2% of bothPlaying.
        const float expected = bothPlaying * (float) ((c.hears1 ? 1 : 0) + (c.hears2 ? 1 : 0)) / 2.0f;
        EXPECT_NEAR (level, expected, bothPlaying * 0.02f);
        // Both peaks stay above zero even for a silenced part, because its notes keep running.
        EXPECT_GT (processor.takePartPeak (1), 0.0f);
        EXPECT_GT (processor.takePartPeak (2), 0.0f);
    }
}

// Parts mode sends each part to the room at its controller 91 (40 until
// moved) times the reverb mix; the dry sound is the same as one instrument's.
TEST (Parts, EachPartsReverbSendFollowsItsController91)
{
    // Renders 40 blocks, with the note at block 0 and its note-off at block 10. A send of -1 sends
    // no controller 91, leaving the power-on value; otherwise controller 91 comes before the note
    // at the same sample.
    auto render = [] (bool parts, float mix, int send)
    {
        RenderRig rig;
        loadBankFile (rig.processor, constantInstrument());
        rig.processor.setPartsMode (parts);
        rig.setParameter ("reverbMix", mix);
        juce::AudioBuffer<float> out (2, 40 * RenderRig::blockSize);
        for (int b = 0; b < 40; ++b)
        {
            juce::AudioBuffer<float> one;
            if (b == 0 && send >= 0)
                one = rig.block ({ { controller (1, 91, send), 0 }, { juce::MidiMessage::noteOn (1, 60, 0.8f), 0 } });
            else if (b == 0)
                one = rig.block ({ { juce::MidiMessage::noteOn (1, 60, 0.8f), 0 } });
            else
                one = rig.block (b == 10 ? std::initializer_list<std::pair<juce::MidiMessage, int>> { { juce::MidiMessage::noteOff (1, 60), 0 } }
                                         : std::initializer_list<std::pair<juce::MidiMessage, int>> {});
            // Each block is copied to its offset in one continuous buffer, so the tail can be
            // measured across block boundaries.
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * RenderRig::blockSize, one, c, 0, RenderRig::blockSize);
        }
        return out;
    };
    // Compares exact sample equality, not a tolerance: parts mode at mix 0 or send 0 must
    // reproduce the one-instrument render bit for bit.
    auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return false;
        return true;
    };
    // The tail starts two blocks after the note-off. The dry render is asserted silent there, so
    // anything left in the tail is room.
    const int tailStart = 12 * RenderRig::blockSize;
    auto tail = [&] (const juce::AudioBuffer<float>& a)
    { return a.getMagnitude (0, tailStart, a.getNumSamples() - tailStart); };

    const auto dry = render (false, 0.0f, -1);
    ASSERT_GT (dry.getMagnitude (0, 0, tailStart), 0.1f);
    ASSERT_EQ (tail (dry), 0.0f);

    EXPECT_TRUE (same (render (true, 0.0f, -1), dry)) << "mix 0: no room at all";
    EXPECT_TRUE (same (render (true, 0.0f, 127), dry)) << "mix 0: no room at all, whatever the send";
    EXPECT_TRUE (same (render (true, 0.5f, 0), dry)) << "send 0: dry only";

    const auto powerOn = render (true, 0.5f, -1);
    const auto full = render (true, 0.5f, 127);
    EXPECT_GT (tail (powerOn), 1.0e-3f) << "the power-on send is 40";
    // 127 / 40 is about 3.18, so the tail's level must grow in proportion to the send, within
    // 0.05.
    EXPECT_NEAR (tail (full) / tail (powerOn), 127.0f / 40.0f, 0.05f) << "the room grows with the send";
}
