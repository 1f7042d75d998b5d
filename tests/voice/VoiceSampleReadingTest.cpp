#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// A ramp whose every frame is distinct, with a step of 4 so that the value at
// any quarter-frame position is still a whole number: each value heard tells
// exactly which position was read.
constexpr int rampFirst = 1000;
constexpr int rampStep = 4;
constexpr int rampFrames = 64;

float rampAt (double position)
{
    return (float) (rampFirst + rampStep * position);
}

// One region, recorded at `recordedRate` and played at its root key: its
// table is read at a step of recordedRate / the rig's rate per output sample.
std::shared_ptr<SF2File> bankOf (const std::vector<int16_t>& table, double recordedRate, int loopStart = 0, int loopEnd = 0)
{
    SyntheticBank bank;
    Region region;
    region.sampleRate = recordedRate;
    region.loopStart = loopStart;
    region.loopEnd = loopEnd;
    region.loopMode = loopEnd > loopStart ? 1 : 0;
    bank.addInstrument ("Table", 0, 0, { { bank.addTable (table), region } });
    return bank.build();
}

// Compares the first expected.size() samples heard, naming the first miss
// instead of a flood of them.
testing::AssertionResult heardExactly (const std::vector<float>& heard, const std::vector<float>& expected)
{
    if (heard.size() < expected.size())
        return testing::AssertionFailure() << "only " << heard.size() << " samples heard";

    const auto miss = std::mismatch (expected.begin(), expected.end(), heard.begin());
    if (miss.first == expected.end())
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "sample " << (miss.first - expected.begin()) << ": heard "
                                       << *miss.second << ", expected " << *miss.first;
}
} // namespace

TEST (VoiceSampleReading, LoopWrapsAtItsEndCarryingTheFractionOfAStep)
{
    constexpr int loopStart = 8;
    constexpr int loopEnd = 21;
    const double steps[] = { 1.0, 0.75, 1.25 };

    for (const double step : steps)
    {
        VoiceRig rig (bankOf (rampTable (rampFrames, rampFirst, rampStep), step * VoiceRig::sampleRate, loopStart, loopEnd));
        rig.noteOn (60);
        const auto heard = framesHeard (rig.render (1500)); // several laps, across block boundaries

        // The read position goes round the loop as round a circle: the loop
        // end is the loop start again, never read in its own right. Just
        // before it, the frame at the loop end is the interpolation's partner
        // (not the loop start), which on a ramp is the ramp's own value.
        std::vector<float> expected;
        for (int n = 0; n < (int) heard.size(); ++n)
        {
            const double position = n * step;
            expected.push_back (rampAt (position < loopEnd ? position
                                                           : loopStart + std::fmod (position - loopStart, loopEnd - loopStart)));
        }

        EXPECT_TRUE (heardExactly (heard, expected)) << "step " << step;
        EXPECT_LT (*std::max_element (heard.begin(), heard.end()), rampAt (loopEnd)) << "step " << step;
    }
}

TEST (VoiceSampleReading, AnOctaveDownEachInBetweenSampleIsTheMeanOfItsNeighbours)
{
    std::vector<int16_t> squares;
    for (int i = 0; i < rampFrames; ++i)
        squares.push_back ((int16_t) (i * i));

    struct Case
    {
        const char* name;
        std::vector<int16_t> table;
    };
    // The curve tells linear interpolation from kernels that follow a
    // straight line just as well (between k² and (k+1)² the mean is
    // k² + k + ½, a cubic would give (k + ½)²).
    const Case cases[] = {
        { "ramp", rampTable (rampFrames, rampFirst, rampStep) },
        { "squares", squares },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (bankOf (c.table, VoiceRig::sampleRate));
        rig.noteOn (48); // step 0.5: every other sample falls between two frames
        const auto heard = framesHeard (rig.render (2 * rampFrames));

        std::vector<float> expected;
        for (size_t k = 0; k + 1 < c.table.size(); ++k)
        {
            expected.push_back (c.table[k]);
            expected.push_back ((c.table[k] + c.table[k + 1]) / 2.0f);
        }

        EXPECT_TRUE (heardExactly (heard, expected)) << c.name;
    }
}
