#pragma once

#include "banks/model/Modulator.h"
#include "banks/sf2/Sf2Numbers.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quenvar::test
{
// Builds small SoundFont 2 files (and SoundFont 3 ones, with Ogg Vorbis
// samples) in memory for tests, fuzz seeds and voice fixtures. Samples,
// instruments, presets and modulators are added in a few lines, generators by
// their numbers in banks/sf2/Sf2Numbers.h; the writer adds the terminal records
// and the INFO list, so the result is a well-formed file that FluidSynth also
// loads. Public knobs below bend the layout for tests of damaged files.
//
//     Sf2Writer sf2;
//     const int sine = sf2.addSample (frames, 44100, 69, 100, 200);
//     const int inst = sf2.addInstrument ("Sine", { { Sf2Writer::gen (sf2::releaseVolEnv, -1200),
//                                                     Sf2Writer::sample (sine) } });
//     sf2.addPreset ("Sine", 0, 0, { { Sf2Writer::instrument (inst) } });
//     juce::MemoryBlock bytes = sf2.toMemory();
class Sf2Writer
{
public:
    struct Generator
    {
        uint16_t number;
        int16_t amount;
    };

    // One zone: its generators, written in the order given.
    using Zone = std::vector<Generator>;

    struct Sample
    {
        juce::String name;
        std::vector<int16_t> frames;
        uint32_t sampleRate = 44100;
        uint8_t rootKey = 60;
        int8_t pitchCorrection = 0;
        uint32_t loopStart = 0; // relative to the sample's first frame
        uint32_t loopEnd = 0;    // frame after the last loop frame
        uint16_t sampleType = 1; // mono; 2 right, 4 left
        uint16_t sampleLink = 0; // the other channel's sample index, for a left or right sample
        std::vector<uint8_t> lowBytes; // 24-bit: the low byte of every frame, or empty
    };

    static constexpr uint16_t monoSample = 1;
    static constexpr uint16_t rightSample = 2;
    static constexpr uint16_t leftSample = 4;

    // Adds a sample and returns its index. Its frames follow each other in
    // the sample chunk, each sample followed by 46 zero frames.
    int addSample (std::vector<int16_t> frames, uint32_t sampleRate, int rootKey, uint32_t loopStart = 0, uint32_t loopEnd = 0);
    int addSample (const Sample& sample);

    // Adds the two channels of a stereo recording as a left and a right
    // sample that link to each other; returns the left one's index (the
    // right one follows it).
    int addStereoSample (std::vector<int16_t> left, std::vector<int16_t> right, uint32_t sampleRate, int rootKey,
                         uint32_t loopStart = 0, uint32_t loopEnd = 0);

    // Adds an instrument with its zones in bag order and returns its index.
    int addInstrument (const juce::String& name, std::vector<Zone> zones);

    // Adds a preset with its zones in bag order and returns its index.
    int addPreset (const juce::String& name, int bank, int program, std::vector<Zone> zones);

    // Generator helpers.
    static Generator gen (int number, int amount) { return { (uint16_t) number, (int16_t) amount }; }
    static Generator range (int number, int lo, int hi) { return { (uint16_t) number, (int16_t) (uint16_t) ((lo & 0xff) | ((hi & 0xff) << 8)) }; }
    static Generator keyRange (int lo, int hi) { return range (sf2::keyRange, lo, hi); }
    static Generator velRange (int lo, int hi) { return range (sf2::velRange, lo, hi); }
    static Generator instrument (int index) { return gen (sf2::instrument, index); }
    static Generator sample (int index) { return gen (sf2::sampleID, index); }

    // Modulators of one zone (by its index in the bag order given), written
    // in the order added.
    void addInstrumentModulator (int instrument, int zone, const Modulator& modulator);
    void addPresetModulator (int preset, int zone, const Modulator& modulator);

    // The whole file.
    juce::MemoryBlock toMemory() const;
    bool writeTo (const juce::File& file) const;

    // Frame index inside the sample chunk where a sample starts.
    uint32_t sampleStartFrame (int sampleIndex) const;

    // --- knobs for damaged files -----------------------------------------
    juce::String formType = "sfbk"; // the RIFF form type
    int versionMajor = 2; // "ifil"; 3 marks a SoundFont 3
    int versionMinor = 1;
    bool compressSamples = false; // SoundFont 3: samples as Ogg Vorbis streams (set versionMajor = 3 too)
    std::set<int> damagedSamples; // compressed samples whose stream is overwritten with junk
    std::set<std::string> unpaddedChunks; // odd-sized chunks written without their pad byte
    std::map<std::string, juce::MemoryBlock> replacedChunks; // bytes written instead of the built ones
    std::map<std::string, uint32_t> claimedSizes; // size written in a chunk's header instead of its real one;
                                                  // "INFO", "sdta", "pdta" name the LIST chunks
    std::set<std::string> omittedChunks; // chunks left out (also "INFO", "sdta", "pdta")
    std::vector<std::pair<std::string, juce::MemoryBlock>> extraPdtaChunks; // appended to "pdta", after "shdr"
    int64_t truncateAt = -1; // cut the file to this many bytes
    int riffSizeAdjust = 0; // added to the RIFF size field

    // Built chunk bodies, by id ("phdr", "smpl", ...), before the knobs apply.
    juce::MemoryBlock buildChunk (const std::string& id) const;

private:
    struct Named
    {
        juce::String name;
        std::vector<Zone> zones;
        int bank = 0, program = 0;
    };

    juce::MemoryBlock buildList (const char* listType, const std::vector<std::string>& ids) const;
    juce::MemoryBlock chunkBody (const std::string& id) const;
    juce::MemoryBlock compressedSample (int index) const;
    bool hasLowBytes() const;

    using ZoneKey = std::pair<int, int>; // (instrument or preset, zone)
    std::map<ZoneKey, std::vector<Modulator>> instrumentModulators, presetModulators;

    std::vector<Sample> samples;
    std::vector<Named> instruments, presets;
};
} // namespace quenvar::test
