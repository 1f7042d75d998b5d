#include "banks/sf2/SoundFontReader.h"

#include "banks/sf2/Sf2Chunks.h"
#include "banks/sf2/Sf2FileBytes.h"
#include "banks/sf2/Sf2Modulators.h"
#include "banks/sf2/Sf2Regions.h"
#include "banks/sf2/Sf2Tables.h"
#include "banks/sf2/Sf3Samples.h"

#include <cstdint>
#include <cstring>

namespace quenvar
{
namespace
{
bool fail (BankError& error, BankError reason)
{
    error = reason;
    return false;
}

// A SoundFont 3 keeps compressed samples where a SoundFont 2 keeps 16-bit
// frames.
bool holdsCompressedSamples (const Sf2Chunks& chunks)
{
    return chunks.versionMajor >= 3;
}

// 16-bit frames are read in place, so they must start at an even address. A
// file whose odd chunks left out their pad bytes can put them at an odd
// offset in the file.
bool framesMisaligned (const Sf2Chunks& chunks)
{
    return (reinterpret_cast<uintptr_t> (chunks.smpl.data) & 1) != 0;
}

// The file moved one byte along in a copy, which puts its frames at an even
// address; the walk is redone over the copy.
void alignFrames (juce::MemoryBlock& fileBytes, const uint8_t*& data, size_t size, Sf2Chunks& chunks)
{
    juce::MemoryBlock moved (size + 1, true);
    std::memcpy (static_cast<uint8_t*> (moved.getData()) + 1, data, size);
    fileBytes = std::move (moved);
    data = static_cast<const uint8_t*> (fileBytes.getData()) + 1;
    chunks = findSoundFontChunks (data, size);
}

BankError checkStructure (const Sf2Chunks& chunks, const Sf2Tables& tables)
{
    if (! chunks.hasRequiredChunks())
        return BankError::missingChunks;

    switch (checkTables (tables))
    {
        case Sf2TableProblem::corruptHeaders:
            return BankError::corruptHeaders;
        case Sf2TableProblem::corruptZones:
            return BankError::corruptZones;
        case Sf2TableProblem::none:
            break;
    }

    return BankError::none;
}

// A 24-bit SoundFont keeps the low byte of every frame in "sm24", one byte
// per frame of "smpl"; a chunk too short for that is not used.
void attachLowBytes (const Sf2Tables& tables, std::vector<RegionList>& presetRegions)
{
    const auto& sm24 = tables.chunks.sm24;
    if (! sm24.found() || (int64_t) sm24.size < tables.numSampleFrames)
        return;

    for (auto& regions : presetRegions)
        for (auto& region : regions)
            region.synthesis.lowBytes = sm24.data + (region.samples - tables.sampleFrames());
}

void buildAllPresets (const Sf2Tables& tables, std::vector<PresetEntry>& presets, std::vector<RegionList>& presetRegions)
{
    const auto instruments = listInstruments (tables);

    for (const auto& preset : listPresets (tables))
    {
        presets.push_back ({ preset.name, preset.bank, preset.program });
        // The list was made for every zone; the room of the zones that gave
        // no region would otherwise stay taken as long as the bank is loaded.
        auto regions = buildPresetRegions (tables, instruments, preset);
        regions.shrink_to_fit();
        presetRegions.push_back (std::move (regions));
    }
}
} // namespace

bool readSoundFont (SF2File& bank, const juce::File& file, BankError& error)
{
    error = BankError::none;

    juce::MemoryBlock fileBytes;
    if (! readFileBytes (file, fileBytes))
        return fail (error, BankError::cannotRead);

    return readSoundFont (bank, std::move (fileBytes), file.getFullPathName(), error);
}

bool readSoundFont (SF2File& bank, juce::MemoryBlock fileBytes, const juce::String& path, BankError& error)
{
    error = BankError::none;

    const auto* data = static_cast<const uint8_t*> (fileBytes.getData());
    const size_t size = fileBytes.getSize();

    if (! isSoundFontForm (data, size))
        return fail (error, BankError::notSoundFont);

    auto chunks = findSoundFontChunks (data, size);
    if (! holdsCompressedSamples (chunks) && framesMisaligned (chunks))
        alignFrames (fileBytes, data, size, chunks);

    if (const auto problem = checkStructure (chunks, Sf2Tables (chunks)); problem != BankError::none)
        return fail (error, problem);

    // A SoundFont 3's samples are decoded once; from then on its regions
    // point into the decoded frames, and the compressed file is let go.
    Sf3Samples decoded;
    if (holdsCompressedSamples (chunks))
    {
        decoded = decodeSoundFont3Samples (chunks);
        chunks.smpl = { static_cast<const uint8_t*> (decoded.frames.getData()), decoded.frames.getSize() };
        chunks.shdr = { static_cast<const uint8_t*> (decoded.headers.getData()), decoded.headers.getSize() };
    }

    const Sf2Tables tables (chunks);
    std::vector<PresetEntry> presets;
    std::vector<RegionList> presetRegions;
    buildAllPresets (tables, presets, presetRegions);

    if (presets.empty())
        return fail (error, BankError::noPresets);

    std::vector<Modulator> modulators;
    storeModulators (tables, presetRegions, modulators);
    if (! holdsCompressedSamples (chunks))
        attachLowBytes (tables, presetRegions);

    // Moving a block or vector keeps its memory where it is, so the regions'
    // sample and modulator pointers stay valid.
    bank.fileData = holdsCompressedSamples (chunks) ? std::move (decoded.frames) : std::move (fileBytes);
    bank.modulators = std::move (modulators);
    bank.presets = std::move (presets);
    bank.presetRegions = std::move (presetRegions);
    bank.noteRules = NoteRules::soundFont();
    bank.path = path;
    return true;
}
} // namespace quenvar
