/*
 * Counts the records of each SoundFont table from its chunk size, checks the header and bag tables
 * for consistency, and lists the presets and instruments with their bag spans. Every header list
 * ends in a terminal record. Entry k therefore reads its first bag from record k and its end bag
 * from record k+1.
 */
#include "Sf2Tables.h"

namespace quenvar
{
namespace
{
// Table sizes are 32-bit, so every count fits an int.
int countRecords (const ByteRange& range, size_t recordSize)
{
    // A trailing partial record is dropped by the integer division.
    return (int) (range.size / recordSize);
}

// A bag's generator index may equal numGenerators, since the closing bag marks the end of the
// list; only a larger index fails.
bool bagsPointInside (const ByteRange& bags, int numBags, int numGenerators)
{
    for (int b = 0; b < numBags; ++b)
        if (readU16 (bags.data + (size_t) b * Sf2Tables::bagSize) > numGenerators)
            return false;
    return true;
}

// Text up to the first zero byte or 20 bytes, as UTF-8. A zero-padded copy
// keeps the decoder from running past the field on a broken sequence.
juce::String readName (const uint8_t* field)
{
    // Four spare zero bytes beyond the 20 copied keep the text terminated even when all 20 bytes
    // are used.
    char text[24] = {};
    for (int i = 0; i < 20 && field[i] != 0; ++i)
        text[i] = (char) field[i];
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

// Sample data is 16-bit, so the frame count is half the smpl chunk's byte size.
Sf2Tables::Sf2Tables (const Sf2Chunks& found) :
    chunks (found),
    presetHeaders (countRecords (found.phdr, presetHeaderSize)),
    presetBags (countRecords (found.pbag, bagSize)),
    presetGenerators (countRecords (found.pgen, generatorSize)),
    instrumentHeaders (countRecords (found.inst, instrumentHeaderSize)),
    instrumentBags (countRecords (found.ibag, bagSize)),
    instrumentGenerators (countRecords (found.igen, generatorSize)),
    sampleHeaders (countRecords (found.shdr, sampleHeaderSize)),
    numSampleFrames ((int64_t) (found.smpl.size / 2))
{
}

int Sf2Tables::presetBagGenerator (int bag) const
{
    return readU16 (chunks.pbag.data + (size_t) bag * bagSize);
}

int Sf2Tables::instrumentBagGenerator (int bag) const
{
    return readU16 (chunks.ibag.data + (size_t) bag * bagSize);
}

Sf2TableProblem checkTables (const Sf2Tables& tables)
{
    // Fewer than two headers leaves no room for one entry plus the terminal record.
    if (tables.presetHeaders < 2 || tables.instrumentHeaders < 2 || tables.sampleHeaders < 2)
        return Sf2TableProblem::corruptHeaders;

    if (! bagsPointInside (tables.chunks.pbag, tables.presetBags, tables.presetGenerators)
        || ! bagsPointInside (tables.chunks.ibag, tables.instrumentBags, tables.instrumentGenerators))
        return Sf2TableProblem::corruptZones;

    return Sf2TableProblem::none;
}

std::vector<Sf2Preset> listPresets (const Sf2Tables& tables)
{
    std::vector<Sf2Preset> presets;
    presets.reserve ((size_t) tables.presetHeaders);

    for (int k = 0; k + 1 < tables.presetHeaders; ++k)
    {
        const uint8_t* record = tables.chunks.phdr.data + (size_t) k * Sf2Tables::presetHeaderSize;
        const uint8_t* next = record + Sf2Tables::presetHeaderSize;
        const int firstBag = readU16 (record + 24);
        const int endBag = readU16 (next + 24);

        // A preset whose bag span lies outside the bag table, or is reversed, is dropped, so later
        // presets move up in the list.
        if (firstBag > tables.presetBags || endBag > tables.presetBags || firstBag > endBag)
            continue;

        // The value at offset 22 (the bank in the standard's preset header) is passed before the
        // one at 20 (the preset number).
        presets.push_back ({ readName (record), readU16 (record + 22), readU16 (record + 20), firstBag, endBag });
    }

    return presets;
}

std::vector<BagRange> listInstruments (const Sf2Tables& tables)
{
    std::vector<BagRange> instruments;
    instruments.reserve ((size_t) tables.instrumentHeaders);

    for (int t = 0; t + 1 < tables.instrumentHeaders; ++t)
    {
        const uint8_t* record = tables.chunks.inst.data + (size_t) t * Sf2Tables::instrumentHeaderSize;
        const int first = readU16 (record + 20);
        const int end = readU16 (record + Sf2Tables::instrumentHeaderSize + 20);

        // Unlike a bad preset, a bad instrument keeps its place as an empty span, so instrument
        // numbers in preset zones still index the right entry.
        if (first <= tables.instrumentBags && end <= tables.instrumentBags && first <= end)
            instruments.push_back ({ first, end });
        else
            instruments.push_back ({});
    }

    return instruments;
}
} // namespace quenvar
