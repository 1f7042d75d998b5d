/*
 * Counts every record table of the parsed chunks from its byte size, reads bag indices in place,
 * and turns the preset and instrument header tables into bag ranges. Each header's zones run from
 * its own first bag up to the next header's first bag, so the last record of each header table
 * only ends the one before it and is never listed. checkTables rejects header tables too short to
 * hold an entry and bags that point past their generator table. Names are decoded as UTF-8 when
 * strictly valid, else byte by byte as Latin-1.
 */
#include "banks/sf2/Sf2Tables.h"

namespace quenvar
{
namespace
{
// Table sizes are 32-bit, so every count fits an int.
int countRecords (const ByteRange& range, size_t recordSize)
{
    // Integer division drops a trailing partial record: a 102-byte bag chunk with 4-byte bags
    // gives 25 bags, the same as 100 bytes.
    return (int) (range.size / recordSize);
}

bool bagsPointInside (const ByteRange& bags, int numBags, int numGenerators)
{
    // An index equal to the generator count passes, since it can stand as the end of the preceding
    // zone's run.
    for (int b = 0; b < numBags; ++b)
        if (readU16 (bags.data + (size_t) b * Sf2Tables::bagSize) > numGenerators)
            return false;
    return true;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// JUCE's decoder writes past its buffer on some broken sequences, so it only
// ever sees text that passed this check.
bool isStrictUtf8 (const uint8_t* text, int length)
{
    // Smallest code point for each count of continuation bytes; anything below it is an overlong
    // form, e.g. E0 80 80 decodes to 0, under 0x800.
    static const uint32_t smallestCode[] = { 0, 0x80, 0x800, 0x10000 };

    for (int i = 0; i < length;)
    {
        const uint8_t lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // Continuation bytes (80..BF) cannot lead, C0 and C1 could only start overlong forms, and
        // leads above F4 reach past U+10FFFF.
        if (lead < 0xc2 || lead > 0xf4)
            return false;

        const int extra = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : 1);
        // Keeps the lead's payload bits: 0x1f for two-byte sequences, 0x0f for three, 0x07 for
        // four.
        uint32_t code = lead & (0x3fu >> extra);

        for (int k = 1; k <= extra; ++k)
        {
            // A sequence cut off by the field's end fails here.
            if (i + k >= length || (text[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (text[i + k] & 0x3fu);
        }

        if (code < smallestCode[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}

// Text up to the first zero byte or 20 bytes, as UTF-8. Names that are not
// valid UTF-8 come from older tools that wrote Latin-1, and are read as such.
juce::String readName (const uint8_t* field)
{
    int length = 0;
    // A name that fills all 20 bytes has no terminating zero.
    while (length < 20 && field[length] != 0)
        ++length;

    if (isStrictUtf8 (field, length))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (field), length);

    juce::String latin1;
    // Each byte becomes the code point of the same value, which is exactly Latin-1.
    for (int i = 0; i < length; ++i)
        latin1 += juce::String::charToString ((juce::juce_wchar) field[i]);
    return latin1;
}
} // namespace

Sf2Tables::Sf2Tables (const Sf2Chunks& found) :
    chunks (found),
    presetHeaders (countRecords (found.phdr, presetHeaderSize)),
    presetBags (countRecords (found.pbag, bagSize)),
    presetGenerators (countRecords (found.pgen, generatorSize)),
    instrumentHeaders (countRecords (found.inst, instrumentHeaderSize)),
    instrumentBags (countRecords (found.ibag, bagSize)),
    instrumentGenerators (countRecords (found.igen, generatorSize)),
    sampleHeaders (countRecords (found.shdr, sampleHeaderSize)),
    presetModulators (countRecords (found.pmod, modulatorSize)),
    instrumentModulators (countRecords (found.imod, modulatorSize)),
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

int Sf2Tables::presetBagModulator (int bag) const
{
    return readU16 (chunks.pbag.data + (size_t) bag * bagSize + 2);
}

int Sf2Tables::instrumentBagModulator (int bag) const
{
    return readU16 (chunks.ibag.data + (size_t) bag * bagSize + 2);
}

Sf2TableProblem checkTables (const Sf2Tables& tables)
{
    // The last record of each header table only closes the one before it, so two records are the
    // least that describe one entry.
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

        // Bad ranges drop the preset; firstBag equal to endBag keeps it with no zones.
        if (firstBag > tables.presetBags || endBag > tables.presetBags || firstBag > endBag)
            continue;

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

        // An invalid record still takes its slot as (0, 0), so a preset zone's instrument number
        // keeps indexing this list.
        if (first <= tables.instrumentBags && end <= tables.instrumentBags && first <= end)
            instruments.push_back ({ first, end });
        else
            instruments.push_back ({});
    }

    return instruments;
}
} // namespace quenvar
