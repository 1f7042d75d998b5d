/*
 * Builds an SF2File in memory for tests without parsing any file. Frame tables are added first,
 * and instruments then name their regions by table index. build packs all tables end to end into
 * fileData and points each region's samples into that block. Depending on Kind, the region lists
 * become presetRegions directly or are published into a new SfzInstrumentStore that uses SFZ note
 * rules. The free table functions generate the waveforms.
 */
#include "SyntheticBank.h"

#include <cmath>
#include <mutex>

namespace quenvar::test
{
namespace
{
int16_t toFrame (double x)
{
    // Clamps before rounding, so out-of-range input saturates instead of wrapping: 1.5 gives
    // 32767.
    return (int16_t) std::lround (juce::jlimit (-32768.0, 32767.0, x * 32767.0));
}
} // namespace

std::vector<int16_t> sineTable (int frames, double periodFrames, float amplitude)
{
    std::vector<int16_t> table ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        table[(size_t) i] = toFrame (amplitude * std::sin (juce::MathConstants<double>::twoPi * i / periodFrames));
    return table;
}

std::vector<int16_t> sawTable (int frames, double periodFrames, float amplitude)
{
    std::vector<int16_t> table ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        // The phase runs 0..1 within each period and maps to -1..1. Example: periodFrames 100 and
        // i = 150 give phase 0.5, which maps to 0.
        const double phase = std::fmod (i / periodFrames, 1.0);
        table[(size_t) i] = toFrame (amplitude * (2.0 * phase - 1.0));
    }
    return table;
}

std::vector<int16_t> bandLimitedSawTable (int frames, double periodFrames, int harmonics, float amplitude, std::vector<uint8_t>* lowBytes)
{
    // Scaled by the sum near its peak, a little after each cycle starts.
    double scale = 0.0;
    // Evaluates the harmonic sum at phase π/(harmonics + 1). With 1 harmonic, scale = sin(π/2) =
    // 1.
    for (int n = 1; n <= harmonics; ++n)
        scale += std::sin (juce::MathConstants<double>::pi * n / (harmonics + 1)) / n;

    std::vector<int16_t> table ((size_t) frames);
    if (lowBytes != nullptr)
        lowBytes->assign ((size_t) frames, 0);
    for (int i = 0; i < frames; ++i)
    {
        double x = 0.0;
        for (int n = 1; n <= harmonics; ++n)
            x += std::sin (juce::MathConstants<double>::twoPi * n * i / periodFrames) / n;
        x *= amplitude / scale;
        if (lowBytes == nullptr)
        {
            table[(size_t) i] = toFrame (x);
            continue;
        }
        // Builds a 24-bit value whose top 16 bits go to the table and whose low 8 bits go to
        // lowBytes. Example: x = 0.5 gives deep = 4194176, which splits into table 16383 and low
        // byte 128.
        const auto deep = (int32_t) std::lround (juce::jlimit (-1.0, 1.0, x) * 32767.0 * 256.0);
        table[(size_t) i] = (int16_t) (deep >> 8);
        (*lowBytes)[(size_t) i] = (uint8_t) (deep & 0xff);
    }
    return table;
}

std::vector<int16_t> constantTable (int frames, float amplitude)
{
    return std::vector<int16_t> ((size_t) frames, toFrame (amplitude));
}

std::vector<int16_t> rampTable (int frames, int first, int step)
{
    std::vector<int16_t> table ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        table[(size_t) i] = (int16_t) juce::jlimit (-32768, 32767, first + i * step);
    return table;
}

int SyntheticBank::addTable (const std::vector<int16_t>& frames)
{
    tables.push_back (frames);
    return (int) tables.size() - 1;
}

void SyntheticBank::addInstrument (const juce::String& name, int bank, int program, std::vector<TableRegion> regions)
{
    instruments.push_back ({ { name, bank, program }, std::move (regions) });
}

std::shared_ptr<SF2File> SyntheticBank::build (Kind kind) const
{
    auto result = std::make_shared<SF2File>();
    result->path = "/synthetic/bank";

    // firstFrame[t] is table t's frame offset within fileData, a running sum of the earlier table
    // sizes.
    std::vector<size_t> firstFrame;
    size_t totalFrames = 0;
    for (const auto& table : tables)
    {
        firstFrame.push_back (totalFrames);
        totalFrames += table.size();
    }

    // Sized for all tables and zero-filled before the copy.
    result->fileData.setSize (totalFrames * sizeof (int16_t), true);
    auto* frames = static_cast<int16_t*> (result->fileData.getData());
    for (size_t t = 0; t < tables.size(); ++t)
        std::copy (tables[t].begin(), tables[t].end(), frames + firstFrame[t]);

    std::vector<RegionList> lists;
    for (const auto& instrument : instruments)
    {
        result->presets.push_back (instrument.entry);
        RegionList regions;
        for (const auto& [table, region] : instrument.regions)
        {
            auto placed = region;
            // Regions point into the result's fileData, so they stay valid only as long as that
            // block exists and is not resized.
            placed.samples = frames + firstFrame[(size_t) table];
            // A length of 0 means the whole table.
            if (placed.length == 0)
                placed.length = (int32_t) tables[(size_t) table].size();
            regions.push_back (placed);
        }
        lists.push_back (std::move (regions));
    }

    if (kind == Kind::soundFont)
    {
        result->presetRegions = std::move (lists);
        return result;
    }

    // Starts with one empty definition list per instrument. Each region list is then published by
    // index while buildLock is held.
    result->sfz = std::make_unique<SfzInstrumentStore> (std::vector<std::vector<SfzRegionDef>> (lists.size()));
    result->noteRules = NoteRules::sfz();
    const std::lock_guard<std::mutex> lock (result->sfz->buildLock);
    for (size_t i = 0; i < lists.size(); ++i)
        result->sfz->publish ((int) i, std::move (lists[i]));
    return result;
}
} // namespace quenvar::test
