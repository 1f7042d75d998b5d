#include "instrument/ReverbStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quenvar;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// One block of a test programme: noise or silence, at a mix.
struct Block
{
    bool noise;
    float mix;
};

std::vector<Block> blocks (int count, bool noise, float mix)
{
    return std::vector<Block> ((size_t) count, Block { noise, mix });
}

std::vector<Block> operator+ (std::vector<Block> a, const std::vector<Block>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The stage and JUCE's reverb at the same settings, fed the same blocks.
struct Comparison
{
    std::vector<float> stage, plain;
    std::vector<bool> resting; // per block
};

Comparison run (const std::vector<Block>& programme, float roomSize)
{
    ReverbStage stage;
    stage.prepare (rate);
    // The stage starts at its first block's settings, with no glide to them:
    // JUCE's reverb does so when its rate is set after its settings.
    juce::Reverb plain;
    plain.setParameters (ReverbStage::settingsFor (roomSize, programme.front().mix));
    plain.setSampleRate (rate);

    juce::Random random (7);
    Comparison result;
    for (const auto& block : programme)
    {
        float l[blockSize], r[blockSize];
        for (int i = 0; i < blockSize; ++i)
        {
            l[i] = block.noise ? random.nextFloat() * 0.5f - 0.25f : 0.0f;
            r[i] = block.noise ? random.nextFloat() * 0.5f - 0.25f : 0.0f;
        }
        float pl[blockSize], pr[blockSize];
        std::copy (l, l + blockSize, pl);
        std::copy (r, r + blockSize, pr);

        stage.process (l, r, blockSize, roomSize, block.mix);
        result.resting.push_back (stage.isResting());

        plain.setParameters (ReverbStage::settingsFor (roomSize, block.mix));
        plain.processStereo (pl, pr, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            result.stage.insert (result.stage.end(), { l[i], r[i] });
            result.plain.insert (result.plain.end(), { pl[i], pr[i] });
        }
    }
    return result;
}

// The first block at which the two outputs differ at all, or -1.
int firstDifferingBlock (const Comparison& c)
{
    for (size_t i = 0; i < c.stage.size(); ++i)
        if (c.stage[i] != c.plain[i])
            return (int) (i / (2 * blockSize));
    return -1;
}

float largestDifference (const Comparison& c)
{
    float largest = 0.0f;
    for (size_t i = 0; i < c.stage.size(); ++i)
        largest = std::max (largest, std::abs (c.stage[i] - c.plain[i]));
    return largest;
}

int firstRestingBlock (const Comparison& c)
{
    for (size_t b = 0; b < c.resting.size(); ++b)
        if (c.resting[b])
            return (int) b;
    return -1;
}
} // namespace

TEST (ReverbStage, SoundsAsTheReverbDoesUntilItsTailHasDied)
{
    // A burst, 4 s of silence, another burst and its tail.
    const auto programme = blocks (20, true, 0.4f) + blocks (375, false, 0.4f) + blocks (20, true, 0.4f) + blocks (100, false, 0.4f);
    const auto c = run (programme, 0.5f);

    const int rests = firstRestingBlock (c);
    ASSERT_GT (rests, 20) << "the tail should die within the silence";
    EXPECT_LT (rests, 395);
    // Bit for bit while the room is computed, and within -100 dB afterwards
    // (what the reverb would still have added is below that).
    const int differs = firstDifferingBlock (c);
    EXPECT_TRUE (differs == -1 || differs >= rests) << "differs from block " << differs << ", rests from " << rests;
    EXPECT_LT (largestDifference (c), 1.0e-5f);
    EXPECT_FALSE (c.resting[400]) << "the second burst is computed";
}

TEST (ReverbStage, AMixOfZeroGivesTheDryPathBitForBit)
{
    // Into the mix of 0 with a tail ringing, and playing on at 0.
    const auto programme = blocks (20, true, 0.3f) + blocks (60, true, 0.0f) + blocks (40, false, 0.0f);
    const auto c = run (programme, 0.8f);

    EXPECT_EQ (firstDifferingBlock (c), -1);
    EXPECT_TRUE (c.resting[25]) << "left out once the mix has settled at 0";
}

TEST (ReverbStage, WhatOpensThePlaybackSoundsAtItsFullLevelFromTheFirstSample)
{
    // No fade-in from the reverb's own defaults after `prepare`, at either
    // mix, nor after a second `prepare`.
    for (const float mix : { 0.0f, 0.3f })
    {
        ReverbStage stage;
        for (int round = 0; round < 2; ++round)
        {
            stage.prepare (rate);
            std::vector<float> l ((size_t) blockSize, 0.25f), r ((size_t) blockSize, 0.25f);
            stage.process (l.data(), r.data(), blockSize, 0.5f, mix);
            // The first sample has no tail yet: the dry path alone, doubled.
            EXPECT_EQ (l[0], 0.5f) << "mix " << mix << ", round " << round;
            if (mix == 0.0f)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (l[(size_t) i], 0.5f) << "sample " << i;
        }
    }
}
