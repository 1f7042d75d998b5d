/*
 * Builds compressed SoundFont 3 banks with Sf2Writer, one sine sample per preset, and reads them
 * back through readWritten. Decoded regions are checked by measured pitch and level, not exact
 * frames, while lengths, loops and root keys must match exactly. Further tests cover an unpadded
 * odd sample chunk and a damaged stream that removes only its preset's zones. They also cover
 * uncompressed samples in a version 3 file and truncated files.
 */
#include "Sf2TestSupport.h"
#include "measure/SoundMeasure.h"

#include <chrono>
#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
std::vector<int16_t> sine (double frequency, int n, double amplitude = 16000.0)
{
    std::vector<int16_t> frames ((size_t) n);
    for (int i = 0; i < n; ++i)
        frames[(size_t) i] = (int16_t) std::lround (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / 44100.0));
    return frames;
}

// One preset per sample, each over its own instrument.
Sf2Writer compressedBank (int numSamples)
{
    Sf2Writer sf2;
    sf2.versionMajor = 3;
    sf2.compressSamples = true;
    for (int s = 0; s < numSamples; ++s)
    {
        Sf2Writer::Sample sample;
        sample.frames = sine (440.0 * (s + 1), 22050);
        // Sample s gets root key 69 + 12s, which must come back as the region's rootKey.
        sample.rootKey = (uint8_t) (69 + 12 * s);
        // Loop points inside the 22050 frames must survive decoding unchanged.
        sample.loopStart = 1000;
        sample.loopEnd = 21000;
        const int index = sf2.addSample (sample);
        const int inst = sf2.addInstrument ("I", { { Sf2Writer::sample (index) } });
        sf2.addPreset ("P" + juce::String (s), 0, s, { { Sf2Writer::instrument (inst) } });
    }
    return sf2;
}

std::vector<float> asFloats (const Region& r)
{
    std::vector<float> out ((size_t) r.length);
    for (int i = 0; i < r.length; ++i)
        out[(size_t) i] = r.samples[i] / 32768.0f;
    return out;
}
} // namespace

TEST (SoundFont3, DecodesEachSampleOnceWithLoopsCountedFromItsFirstFrame)
{
    const auto sf2 = compressedBank (2);
    // The version chunk holds major and minor version as two 16-bit values, 4 bytes.
    ASSERT_EQ (sf2.buildChunk ("ifil").getSize(), 4u);

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    ASSERT_EQ (outcome.bank->presets.size(), 2u);

    for (int p = 0; p < 2; ++p)
    {
        const auto& regions = outcome.bank->regionsForPreset (p);
        ASSERT_EQ (regions.size(), 1u);
        const auto& r = regions[0];
        expectRegionInvariants (r, *outcome.bank);
        EXPECT_EQ (r.length, 22050);
        EXPECT_EQ (r.loopStart, 1000);
        EXPECT_EQ (r.loopEnd, 21000);
        EXPECT_EQ (r.rootKey, 69 + 12 * p);

        const auto decoded = asFloats (r);
        const double frequency = fundamentalFrequency (decoded.data(), (int) decoded.size(), 44100.0);
        // Pitch error in cents is 1200 × log2 of the ratio, so within 1.0 means within one cent of
        // 440 × (p + 1) Hz.
        EXPECT_NEAR (1200.0 * std::log2 (frequency / (440.0 * (p + 1))), 0.0, 1.0) << frequency;
        // A sine's RMS is peak over √2: 16000 / 32768 / 1.414 ≈ 0.345.
        EXPECT_NEAR (rms (decoded.data(), (int) decoded.size()), 16000.0 / 32768.0 / std::sqrt (2.0), 0.01);
    }

    // The decoded frames replace the compressed file in the bank's memory.
    EXPECT_GE (outcome.bank->fileData.getSize(), 2u * 22050u * 2u);
}

TEST (SoundFont3, UnpaddedOddSampleChunkIsRead)
{
    auto sf2 = compressedBank (1);
    // Make the compressed sample chunk odd-sized whatever the encoder wrote.
    if (sf2.buildChunk ("smpl").getSize() % 2 == 0)
    {
        // One extra byte turns an even size odd.
        auto smpl = sf2.buildChunk ("smpl");
        smpl.append ("\x01", 1);
        sf2.replacedChunks["smpl"] = smpl;
    }
    // Written without the pad byte that would restore even alignment.
    sf2.unpaddedChunks.insert ("smpl");

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    EXPECT_EQ (outcome.bank->regionsForPreset (0).size(), 1u);
}

TEST (SoundFont3, DamagedCompressedSampleLeavesOnlyItsZonesOut)
{
    auto sf2 = compressedBank (3);
    // A corrupt stream for sample 1 must drop only preset 1's region; the bank still reads and
    // lists all three presets.
    sf2.damagedSamples.insert (1);

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    ASSERT_EQ (outcome.bank->presets.size(), 3u);
    EXPECT_EQ (outcome.bank->regionsForPreset (0).size(), 1u);
    EXPECT_TRUE (outcome.bank->regionsForPreset (1).empty());
    EXPECT_EQ (outcome.bank->regionsForPreset (2).size(), 1u);
}

TEST (SoundFont3, UncompressedSamplesOfAVersion3FileStillPlay)
{
    // Version 3 marks the file; only samples flagged as compressed are streams.
    Sf2Writer sf2;
    sf2.versionMajor = 3;
    // 300 counting frames with a loop of 10 to 200, stored as plain frames.
    const int s = sf2.addSample (countingFrames (300), 44100, 60, 10, 200);
    const int inst = sf2.addInstrument ("I", { { Sf2Writer::sample (s) } });
    sf2.addPreset ("P", 0, 0, { { Sf2Writer::instrument (inst) } });

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    const auto& r = outcome.bank->regionsForPreset (0).at (0);
    expectRegionInvariants (r, *outcome.bank);
    EXPECT_EQ (r.length, 300);
    // First and last frames show the region starts at the sample's first frame and keeps all 300.
    EXPECT_EQ (r.samples[0], 1);
    EXPECT_EQ (r.samples[299], 300);
    EXPECT_EQ (r.loopStart, 10);
    EXPECT_EQ (r.loopEnd, 200);
}

TEST (SoundFont3, TruncatedFileFailsWithAMessage)
{
    auto sf2 = compressedBank (2);
    const auto whole = sf2.toMemory().getSize();
    for (const double fraction : { 0.3, 0.7, 0.99 })
    {
        // Cuts at 30%, 70% and 99% of the intact size; each must fail with missingChunks.
        sf2.truncateAt = (int64_t) (whole * fraction);
        const auto outcome = readWritten (sf2);
        EXPECT_FALSE (outcome.ok) << fraction;
        EXPECT_EQ (outcome.error, BankError::missingChunks) << fraction;
    }
}
