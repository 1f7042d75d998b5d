/*
 * Helpers shared by the SoundFont tests. readBytes and readWritten run the in-memory reader and
 * return its result flag, error code and bank together. countingFrames builds sample data whose
 * values reveal their position. expectRegionInvariants checks a stored region against the bank
 * that owns its frames.
 */
#pragma once

#include "banks/sf2/SoundFontReader.h"
#include "support/BankErrorNames.h"
#include "support/Sf2Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace quenvar::test
{
struct ReadOutcome
{
    bool ok = false;
    BankError error = BankError::none;
    std::shared_ptr<SF2File> bank = std::make_shared<SF2File>();
};

inline ReadOutcome readBytes (const juce::MemoryBlock& bytes)
{
    ReadOutcome outcome;
    outcome.error = BankError::folderWithoutSfz; // not a SoundFont code: shows a read that left it
    outcome.ok = readSoundFont (*outcome.bank, bytes, "/memory/test.sf2", outcome.error);
    return outcome;
}

inline ReadOutcome readWritten (const Sf2Writer& writer)
{
    return readBytes (writer.toMemory());
}

// Frames 1, 2, 3, ... so a region's first frame tells where its window starts.
inline std::vector<int16_t> countingFrames (int n)
{
    std::vector<int16_t> frames ((size_t) n);
    for (int i = 0; i < n; ++i)
        frames[(size_t) i] = (int16_t) ((i % 30000) + 1);
    return frames;
}

// Checks the invariants every stored region must hold, against its bank.
inline void expectRegionInvariants (const Region& r, const SF2File& bank)
{
    EXPECT_LE (r.loKey, r.hiKey);
    EXPECT_LE (r.loVel, r.hiVel);
    ASSERT_NE (r.samples, nullptr);
    EXPECT_GE (r.length, 1);

    // The region's frames, first to one past last, must lie within the bank's own data block.
    const auto* begin = static_cast<const char*> (bank.fileData.getData());
    const auto* first = reinterpret_cast<const char*> (r.samples);
    const auto* last = reinterpret_cast<const char*> (r.samples + r.length);
    EXPECT_GE (first, begin);
    EXPECT_LE (last, begin + bank.fileData.getSize());

    // A loop is either a non-empty window inside the frames or both ends zero for no loop.
    const bool usableLoop = 0 <= r.loopStart && r.loopStart < r.loopEnd && r.loopEnd <= r.length;
    const bool noLoop = r.loopStart == 0 && r.loopEnd == 0;
    EXPECT_TRUE (usableLoop || noLoop) << r.loopStart << ".." << r.loopEnd << " of " << r.length;
    EXPECT_GE (r.release, 0.015f);
    EXPECT_GE (r.sampleRate, 100.0);
}
} // namespace quenvar::test
