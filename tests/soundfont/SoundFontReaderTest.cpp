/*
 * Tests readSoundFont on small banks built by Sf2Writer. Most are damaged through writer options:
 * omitted, replaced, unpadded or truncated chunks and false size fields. Others patch fixed
 * offsets in a chunk's records, following the SoundFont 2 layouts: 38-byte phdr records with the
 * bag index at byte 24, and 4-byte pbag and ibag records starting with the generator index. Each
 * test reads through readWritten or the file overload and checks the result flag, the BankError
 * and the presets and regions.
 */
#include "Sf2TestSupport.h"
#include "banks/sf2/Sf2Chunks.h"
#include "language/Language.h"
#include "language/TextTable.h"
#include "processor/BankErrorText.h"

#include <cstring>
#include <functional>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
Sf2Writer bankWithPresets (std::initializer_list<const char*> names)
{
    Sf2Writer sf2;
    // Every preset shares this one 100-frame counting sample through one instrument, so each
    // region's frames read 1 to 100.
    const int sample = sf2.addSample (countingFrames (100), 44100, 60);
    const int inst = sf2.addInstrument ("Inst", { { Sf2Writer::sample (sample) } });
    int program = 0;
    for (auto* name : names)
        sf2.addPreset (name, 0, program++, { { Sf2Writer::instrument (inst) } });
    return sf2;
}

Sf2Writer minimalBank()
{
    return bankWithPresets ({ "Piano" });
}

// Stores value little-endian, as SoundFont fields are stored.
void putU16 (juce::MemoryBlock& block, size_t offset, int value)
{
    block[offset] = (char) (value & 0xff);
    block[offset + 1] = (char) ((value >> 8) & 0xff);
}

std::vector<juce::String> presetNames (const SF2File& bank)
{
    std::vector<juce::String> names;
    for (const auto& p : bank.presets)
        names.push_back (p.name);
    return names;
}
} // namespace

TEST (SoundFontReader, ReadsAWellFormedBankFromDisk)
{
    const auto file = juce::File::createTempFile (".sf2");
    ASSERT_TRUE (minimalBank().writeTo (file));

    SF2File bank;
    // A failure code beforehand shows that a successful read resets it to none.
    auto error = BankError::cannotRead; // stale
    ASSERT_TRUE (readSoundFont (bank, file, error));
    EXPECT_EQ (error, BankError::none);
    EXPECT_EQ (bank.path, file.getFullPathName());
    EXPECT_EQ ((int64_t) bank.fileData.getSize(), file.getSize());
    ASSERT_EQ (bank.presets.size(), 1u);
    EXPECT_EQ (bank.presets[0].name, "Piano");
    ASSERT_EQ (bank.presetRegions.size(), 1u);
    ASSERT_EQ (bank.presetRegions[0].size(), 1u);
    EXPECT_EQ (bank.presetRegions[0][0].length, 100);
    EXPECT_EQ (bank.presetRegions[0][0].samples[0], 1);
    EXPECT_EQ (bank.presetRegions[0][0].samples[99], 100);
    expectRegionInvariants (bank.presetRegions[0][0], bank);
    file.deleteFile();
}

TEST (SoundFontReader, EveryMessageIsOneOfTheTranslatedPairs)
{
    // Switches to the translated language for the check; exchange returns the earlier setting so
    // it can be restored.
    const bool savedLanguage = englishUi.exchange (false);
    for (const auto& error : { BankError::cannotRead, BankError::notSoundFont, BankError::missingChunks, BankError::corruptHeaders, BankError::corruptZones, BankError::noPresets })
        EXPECT_EQ (textPairs().count (bankErrorText (error).toStdString()), 1u) << error;
    englishUi.store (savedLanguage);
}

TEST (SoundFontReader, FilesThatCannotBeReadSaySo)
{
    SF2File bank;
    auto error = BankError::none;
    // A missing file and a folder both fail as unreadable.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-bank.sf2");
    EXPECT_FALSE (readSoundFont (bank, missing, error));
    EXPECT_EQ (error, BankError::cannotRead);

    const auto folder = juce::File::createTempFile ("");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (readSoundFont (bank, folder, error));
    EXPECT_EQ (error, BankError::cannotRead);
    folder.deleteRecursively();

    // An empty file is read fine; it just is no SoundFont.
    const auto empty = juce::File::createTempFile (".sf2");
    ASSERT_TRUE (empty.create());
    EXPECT_FALSE (readSoundFont (bank, empty, error));
    EXPECT_EQ (error, BankError::notSoundFont);
    empty.deleteFile();
    // Three failed reads leave the bank without presets.
    EXPECT_TRUE (bank.presets.empty());
}

TEST (SoundFontReader, DamagedFilesFailWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::function<void (Sf2Writer&)> damage;
        BankError expected;
    };

    // omit drops a chunk; headerRecords cuts a chunk's body to a byte count.
    auto omit = [] (const char* id)
    { return [id] (Sf2Writer& w)
      { w.omittedChunks.insert (id); }; };
    // Counts use record sizes phdr 38, inst 22 and shdr 46 bytes, and partial records are dropped.
    // So 43 bytes of inst and 91 of shdr each leave one record, the terminator alone, and no real
    // entry.
    auto headerRecords = [] (const char* id, size_t bytes)
    {
        return [id, bytes] (Sf2Writer& w)
        {
            auto body = w.buildChunk (id);
            body.setSize (bytes);
            w.replacedChunks[id] = body;
        };
    };

    // 15 bytes is not taken as a SoundFont, while 16 bytes is recognised but lacks its chunks.
    const Case cases[] = {
        { "15 bytes", [] (Sf2Writer& w)
          { w.truncateAt = 15; },
          BankError::notSoundFont },
        { "form type not sfbk", [] (Sf2Writer& w)
          { w.formType = "sfbx"; },
          BankError::notSoundFont },
        { "only the RIFF header", [] (Sf2Writer& w)
          { w.truncateAt = 16; },
          BankError::missingChunks },
        { "no phdr", omit ("phdr"), BankError::missingChunks },
        { "no pbag", omit ("pbag"), BankError::missingChunks },
        { "no pgen", omit ("pgen"), BankError::missingChunks },
        { "no inst", omit ("inst"), BankError::missingChunks },
        { "no ibag", omit ("ibag"), BankError::missingChunks },
        { "no igen", omit ("igen"), BankError::missingChunks },
        { "no shdr", omit ("shdr"), BankError::missingChunks },
        { "no smpl", omit ("smpl"), BankError::missingChunks },
        { "no sdta list", omit ("sdta"), BankError::missingChunks },
        { "pdta cut short", [] (Sf2Writer& w)
          { w.truncateAt = (int64_t) w.toMemory().getSize() - 30; },
          BankError::missingChunks },
        { "shdr claims more than its list holds", [] (Sf2Writer& w)
          { w.claimedSizes["shdr"] = 4000; },
          BankError::missingChunks },
        { "only the preset terminator", headerRecords ("phdr", 38), BankError::corruptHeaders },
        { "only the instrument terminator", headerRecords ("inst", 43), BankError::corruptHeaders },
        { "only the sample terminator", headerRecords ("shdr", 91), BankError::corruptHeaders },
        { "empty phdr", headerRecords ("phdr", 0), BankError::corruptHeaders },
        { "preset bag past pgen", [] (Sf2Writer& w)
          {
              auto pbag = w.buildChunk ("pbag");
              putU16 (pbag, 4, 3); // the terminal bag; pgen holds 2 records
              w.replacedChunks["pbag"] = pbag;
          },
          BankError::corruptZones },
        { "instrument bag past igen", [] (Sf2Writer& w)
          {
              auto ibag = w.buildChunk ("ibag");
              // The first instrument bag's generator index, 7, points past the igen records.
              putU16 (ibag, 0, 7);
              w.replacedChunks["ibag"] = ibag;
          },
          BankError::corruptZones },
        { "the only preset's bags run past pbag", [] (Sf2Writer& w)
          {
              auto phdr = w.buildChunk ("phdr");
              // Offset 38 + 24 is the bag index of the terminator record; 5 sends the only
              // preset's bags past pbag, leaving no preset.
              putU16 (phdr, 38 + 24, 5);
              w.replacedChunks["phdr"] = phdr;
          },
          BankError::noPresets },
    };

    for (const auto& c : cases)
    {
        auto sf2 = minimalBank();
        c.damage (sf2);
        const auto outcome = readWritten (sf2);
        // Failures carry the case text, since this loop has no SCOPED_TRACE.
        EXPECT_FALSE (outcome.ok) << c.what;
        EXPECT_EQ (outcome.error, c.expected) << c.what;
    }
}

TEST (SoundFontReader, ChunkWalkToleratesOddSizesAndStopsAtOverlongChunks)
{
    {
        // An odd-sized chunk (with its pad byte) at the end of pdta.
        auto sf2 = minimalBank();
        sf2.extraPdtaChunks.push_back ({ "junk", juce::MemoryBlock ("abc", 3) });
        EXPECT_TRUE (readWritten (sf2).ok);
    }
    {
        // The same chunk without its pad byte: the list payload is odd too.
        auto sf2 = minimalBank();
        sf2.extraPdtaChunks.push_back ({ "junk", juce::MemoryBlock ("abc", 3) });
        const auto fileSize = sf2.toMemory().getSize();
        const auto pdtaSize = [&]
        {
            auto bytes = sf2.toMemory();
            const auto* data = static_cast<const uint8_t*> (bytes.getData());
            // Walks top-level chunks from byte 12, past the RIFF id, size and form type. It reads
            // each LIST's size and, 8 bytes in, its type.
            for (size_t pos = 12; pos + 12 <= bytes.getSize();)
            {
                const uint32_t size = readU32 (data + pos + 4);
                if (std::memcmp (data + pos + 8, "pdta", 4) == 0)
                    return size;
                // Odd sizes are followed by a pad byte. Example: size 1001 advances pos by 8 +
                // 1001 + 1 = 1010.
                pos += 8 + size + (size & 1);
            }
            return 0u;
        }();
        ASSERT_GT (pdtaSize, 0u);
        // Claiming one byte less for pdta and dropping the file's last byte removes the pad the
        // writer added after the odd list.
        sf2.claimedSizes["pdta"] = pdtaSize - 1;
        sf2.truncateAt = (int64_t) fileSize - 1;
        EXPECT_TRUE (readWritten (sf2).ok);
    }
    {
        // A chunk after shdr that claims more than remains ends the walk,
        // but everything needed was found before it.
        auto sf2 = minimalBank();
        sf2.extraPdtaChunks.push_back ({ "junk", juce::MemoryBlock (8, true) });
        // A claimed size near the 32-bit maximum, far past the end of the data.
        sf2.claimedSizes["junk"] = 0xfffffff0u;
        EXPECT_TRUE (readWritten (sf2).ok);
    }
    {
        // Trailing bytes after the last list, too few for a chunk header.
        auto bytes = minimalBank().toMemory();
        bytes.append ("xyz", 3);
        EXPECT_TRUE (readBytes (bytes).ok);
    }
    {
        // The RIFF size field is not trusted.
        auto sf2 = minimalBank();
        // The RIFF size field is moved off by 100000 bytes.
        sf2.riffSizeAdjust = 100000;
        EXPECT_TRUE (readWritten (sf2).ok);
    }
}

TEST (SoundFontReader, OddChunkWithoutItsPadByteIsFollowedByTheNextChunk)
{
    // The sample chunk made odd-sized and written without its pad byte, so
    // the sample list and everything after it start at an odd offset.
    auto sf2 = minimalBank();
    auto smpl = sf2.buildChunk ("smpl");
    // One extra byte makes smpl odd-sized; the frames 1 to 100 before it must read unchanged.
    smpl.append ("\x7f", 1);
    sf2.replacedChunks["smpl"] = smpl;
    sf2.unpaddedChunks.insert ("smpl");

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    ASSERT_EQ (outcome.bank->regionsForPreset (0).size(), 1u);
    const auto& r = outcome.bank->regionsForPreset (0)[0];
    EXPECT_EQ (r.samples[0], 1);
    EXPECT_EQ (r.samples[99], 100);

    // With its (zero) pad byte the same file reads the same.
    sf2.unpaddedChunks.clear();
    EXPECT_TRUE (readWritten (sf2).ok);
}

TEST (SoundFontReader, FramesAfterAnUnpaddedOddChunkAreStillAligned)
{
    // An odd name chunk without its pad byte puts the sample chunk at an odd
    // offset of the file; the frames are read as 16-bit values all the same.
    auto sf2 = minimalBank();
    // Eight characters plus their terminating zero make the chunk odd-sized.
    sf2.replacedChunks["INAM"] = juce::MemoryBlock ("Odd bank", 9);
    sf2.unpaddedChunks.insert ("INAM");

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    const auto& r = outcome.bank->regionsForPreset (0).at (0);
    // The region's frames must sit at an int16-aligned address even though the file put them at an
    // odd offset.
    EXPECT_EQ (reinterpret_cast<uintptr_t> (r.samples) % alignof (int16_t), 0u);
    EXPECT_EQ (r.samples[0], 1);
    EXPECT_EQ (r.samples[99], 100);
    expectRegionInvariants (r, *outcome.bank);
}

TEST (SoundFontReader, LaterChunkWithTheSameIdReplacesTheEarlierOne)
{
    auto sf2 = minimalBank();
    auto other = bankWithPresets ({ "Replaced", "Second" });
    // A second phdr, pbag and pgen set with two presets follows the first; the read must use the
    // later set.
    sf2.extraPdtaChunks.push_back ({ "phdr", other.buildChunk ("phdr") });
    sf2.extraPdtaChunks.push_back ({ "pbag", other.buildChunk ("pbag") });
    sf2.extraPdtaChunks.push_back ({ "pgen", other.buildChunk ("pgen") });

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    EXPECT_EQ (presetNames (*outcome.bank), (std::vector<juce::String> { "Replaced", "Second" }));
}

TEST (SoundFontReader, RecordCountsRoundDown)
{
    auto sf2 = bankWithPresets ({ "A", "B" });
    for (const char* id : { "phdr", "inst", "shdr", "pbag", "pgen", "ibag", "igen", "smpl" })
    {
        auto body = sf2.buildChunk (id);
        // Three extra bytes leave a partial record at the end of each chunk, which must be
        // ignored, not rejected.
        body.append ("\x7f\x7f\x7f", 3);
        sf2.replacedChunks[id] = body;
    }

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    EXPECT_EQ (presetNames (*outcome.bank), (std::vector<juce::String> { "A", "B" }));
}

TEST (SoundFontReader, PresetsKeepFileOrderAndInvalidOnesAreLeftOut)
{
    auto sf2 = bankWithPresets ({ "A", "B", "C", "D" });
    {
        const auto outcome = readWritten (sf2);
        ASSERT_TRUE (outcome.ok);
        EXPECT_EQ (presetNames (*outcome.bank), (std::vector<juce::String> { "A", "B", "C", "D" }));
    }

    // C's first bag runs past the bag table: B (ending there) and C drop out.
    auto phdr = sf2.buildChunk ("phdr");
    // Record 2 is C, and its bag index becomes 900. B's bags end where C's begin, so both run past
    // the table while A and D keep theirs.
    putU16 (phdr, 2 * 38 + 24, 900);
    sf2.replacedChunks["phdr"] = phdr;
    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    EXPECT_EQ (presetNames (*outcome.bank), (std::vector<juce::String> { "A", "D" }));
    // D keeps program 3 from the file: dropped entries are not renumbered.
    EXPECT_EQ (outcome.bank->presets[1].program, 3);
    EXPECT_EQ (outcome.bank->presetRegions.size(), 2u);
}

TEST (SoundFontReader, PresetEntriesCarryNameBankAndProgramUnsorted)
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (countingFrames (10), 44100, 60);
    const int inst = sf2.addInstrument ("I", { { Sf2Writer::sample (sample) } });
    // Bank 128 is written first and must stay first, since entries are not sorted.
    sf2.addPreset ("Standard", 128, 0, { { Sf2Writer::instrument (inst) } });
    sf2.addPreset (juce::String::fromUTF8 ("Violín"), 0, 40, { { Sf2Writer::instrument (inst) } });
    sf2.addPreset ("Silent", 0, 1, {});

    auto phdr = sf2.buildChunk ("phdr");
    // Fills the third record's 20-byte name field with no terminating zero; all 20 characters must
    // be kept.
    std::memcpy (static_cast<char*> (phdr.getData()) + 2 * 38, "TwentyCharacterName!", 20);
    sf2.replacedChunks["phdr"] = phdr;

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    const auto& presets = outcome.bank->presets;
    ASSERT_EQ (presets.size(), 3u);
    EXPECT_EQ (presets[0].name, "Standard");
    EXPECT_EQ (presets[0].bank, 128);
    EXPECT_EQ (presets[0].program, 0);
    EXPECT_EQ (presets[1].name, juce::String::fromUTF8 ("Violín"));
    EXPECT_EQ (presets[1].program, 40);
    EXPECT_EQ (presets[2].name, "TwentyCharacterName!");

    // A preset without zones stays listed and plays nothing.
    EXPECT_TRUE (outcome.bank->presetRegions[2].empty());
}

TEST (SoundFontReader, NamesThatAreNotUtf8AreReadAsLatin1)
{
    struct Case
    {
        const char* bytes;
        juce::String expected;
    };
    // Valid UTF-8 names decode as UTF-8. Names that fail UTF-8, including overlong, surrogate and
    // cut-off forms, are read byte for byte as Latin-1.
    const Case cases[] = {
        { "Viol\xc3\xadn", juce::String::fromUTF8 ("Violín") },
        { "Viol\xedn", juce::String::fromUTF8 ("Violín") },
        { "\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4",
          juce::String::repeatedString (juce::String::fromUTF8 ("ô"), 20) },
        { "\xc0\x80 overlong", juce::String::fromUTF8 ("À\xc2\x80 overlong") },
        { "\xed\xa0\x80 surrogate", juce::String::fromUTF8 ("í\xc2\xa0\xc2\x80 surrogate") },
        { "cut \xe2\x82", juce::String::fromUTF8 ("cut â\xc2\x82") },
    };

    for (const auto& c : cases)
    {
        auto sf2 = minimalBank();
        auto phdr = sf2.buildChunk ("phdr");
        // Clears the first record's 20-byte name field, then copies at most 20 bytes, so shorter
        // names end at a zero.
        std::memset (phdr.getData(), 0, 20);
        std::memcpy (phdr.getData(), c.bytes, std::min<size_t> (20, std::strlen (c.bytes)));
        sf2.replacedChunks["phdr"] = phdr;

        const auto outcome = readWritten (sf2);
        ASSERT_TRUE (outcome.ok);
        EXPECT_EQ (outcome.bank->presets[0].name, c.expected) << c.bytes;
    }
}

TEST (SoundFontReader, FailedReadLeavesTheBankUntouched)
{
    auto sf2 = minimalBank();
    // Omitting igen makes the read fail.
    sf2.omittedChunks.insert ("igen");

    SF2File bank;
    bank.path = "/before";
    auto error = BankError::none;
    // The memory overload, given a different path, must leave path, data and presets as they were.
    EXPECT_FALSE (readSoundFont (bank, sf2.toMemory(), "/after", error));
    EXPECT_EQ (bank.path, "/before");
    EXPECT_EQ (bank.fileData.getSize(), 0u);
    EXPECT_TRUE (bank.presets.empty());
}
