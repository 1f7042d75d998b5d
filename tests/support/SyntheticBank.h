#pragma once

#include "banks/model/SF2File.h"

#include <memory>
#include <vector>

namespace quenvar::test
{
// 16-bit sample tables with a known sound.
// A sine with the given period in frames, at amplitude 0..1 of full scale.
std::vector<int16_t> sineTable (int frames, double periodFrames, float amplitude = 0.5f);
// A rising saw with the given period in frames.
std::vector<int16_t> sawTable (int frames, double periodFrames, float amplitude = 0.5f);
// A saw made of its first `harmonics` partials only (each at 1/n of the
// first), so a recording of it pitched up stays below a given rate's
// Nyquist frequency: bright, yet with nothing that must fold over. With
// `lowBytes`, stored at 24 bits: it receives the low byte of every frame.
std::vector<int16_t> bandLimitedSawTable (int frames, double periodFrames, int harmonics, float amplitude = 0.5f, std::vector<uint8_t>* lowBytes = nullptr);
// A constant value: played back, the output is the envelope itself.
std::vector<int16_t> constantTable (int frames, float amplitude = 0.5f);
// first, first + step, first + 2 step, ...: every frame distinct, so an
// exact output value tells which position was read.
std::vector<int16_t> rampTable (int frames, int first, int step);

// A region playing one table; a region length of 0 means the whole table.
struct TableRegion
{
    int table = 0;
    Region region;
};

// Builds an in-memory bank from generated tables: the tables are copied into
// the bank's own memory, so the regions live exactly as long as the bank, as
// with a bank read from a file.
class SyntheticBank
{
public:
    enum class Kind
    {
        soundFont,
        sfz, // every instrument already built
    };

    int addTable (const std::vector<int16_t>& frames);
    void addInstrument (const juce::String& name, int bank, int program, std::vector<TableRegion> regions);

    std::shared_ptr<SF2File> build (Kind kind = Kind::soundFont) const;

private:
    struct Instrument
    {
        PresetEntry entry;
        std::vector<TableRegion> regions;
    };

    std::vector<std::vector<int16_t>> tables;
    std::vector<Instrument> instruments;
};
} // namespace quenvar::test
