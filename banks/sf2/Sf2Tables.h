#pragma once

#include "banks/sf2/Sf2Chunks.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// The record tables of a SoundFont, counted and read in place.
struct Sf2Tables
{
    static constexpr size_t presetHeaderSize = 38;
    static constexpr size_t instrumentHeaderSize = 22;
    static constexpr size_t sampleHeaderSize = 46;
    static constexpr size_t bagSize = 4;
    static constexpr size_t generatorSize = 4;
    static constexpr size_t modulatorSize = 10;

    explicit Sf2Tables (const Sf2Chunks& found);

    // Generator index of a preset or instrument bag; `bag` below its count.
    int presetBagGenerator (int bag) const;
    int instrumentBagGenerator (int bag) const;

    // Modulator index of a preset or instrument bag; `bag` below its count.
    int presetBagModulator (int bag) const;
    int instrumentBagModulator (int bag) const;

    // First byte of a record; `index` below the table's count.
    const uint8_t* presetGenerator (int index) const { return chunks.pgen.data + (size_t) index * generatorSize; }
    const uint8_t* instrumentGenerator (int index) const { return chunks.igen.data + (size_t) index * generatorSize; }
    const uint8_t* sampleHeader (int index) const { return chunks.shdr.data + (size_t) index * sampleHeaderSize; }
    const uint8_t* presetModulator (int index) const { return chunks.pmod.data + (size_t) index * modulatorSize; }
    const uint8_t* instrumentModulator (int index) const { return chunks.imod.data + (size_t) index * modulatorSize; }

    const int16_t* sampleFrames() const { return reinterpret_cast<const int16_t*> (chunks.smpl.data); }

    Sf2Chunks chunks;
    int presetHeaders, presetBags, presetGenerators;
    int instrumentHeaders, instrumentBags, instrumentGenerators;
    int sampleHeaders;
    int presetModulators, instrumentModulators; // 0 when the file has no modulator tables
    int64_t numSampleFrames;
};

enum class Sf2TableProblem
{
    none,
    corruptHeaders, // fewer than one record plus the terminator in a header table
    corruptZones, // a bag points past its generator table
};

// The record-count and index checks, in the order they are reported.
Sf2TableProblem checkTables (const Sf2Tables& tables);

// A preset whose bag range lies inside the bag table.
struct Sf2Preset
{
    juce::String name;
    int bank = 0;
    int program = 0;
    int firstBag = 0;
    int endBag = 0;
};

// The valid presets in file order; the others are left out.
std::vector<Sf2Preset> listPresets (const Sf2Tables& tables);

// Bag range [first, end) of one instrument; (0, 0) when its record is invalid.
struct BagRange
{
    int first = 0;
    int end = 0;
};

// One range per instrument header except the terminator.
std::vector<BagRange> listInstruments (const Sf2Tables& tables);
} // namespace quenvar
