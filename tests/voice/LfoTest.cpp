/*
 * Checks that an Lfo started with a delay and a frequency at a sample rate returns 0 from next
 * (block) through the delay. After that it swings as a triangle between -1 and +1, rising from 0
 * first, at its frequency. Each next call gives one value for a whole block, so counts in the test
 * are in blocks.
 */
#include "voice/Lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quenvar;

TEST (Lfo, SilentThroughItsDelayThenATriangleAtItsRate)
{
    struct Case
    {
        float delay, frequency;
        int block;
    };
    const Case cases[] = { { 0.5f, 5.0f, 32 }, { 0.0f, 8.176f, 64 }, { 0.25f, 0.5f, 16 } };

    for (const auto& c : cases)
    {
        constexpr double rate = 48000.0;
        Lfo lfo;
        lfo.start ({ c.delay, c.frequency }, rate);

        std::vector<float> values;
        // The run covers the delay and four periods, one value per block.
        for (int n = 0; n < (int) (rate * (c.delay + 4.0 / c.frequency)); n += c.block)
            values.push_back (lfo.next (c.block));

        const auto delayBlocks = (size_t) (c.delay * rate / c.block);
        for (size_t i = 0; i < delayBlocks; ++i)
            ASSERT_EQ (values[i], 0.0f) << i;

        // Rising first, from 0.
        EXPECT_GT (values[delayBlocks + 2], 0.0f);

        // Full swing, and the rate from the rising zero crossings.
        const auto [low, high] = std::minmax_element (values.begin() + (long) delayBlocks, values.end());
        EXPECT_NEAR (*high, 1.0f, 0.02f);
        EXPECT_NEAR (*low, -1.0f, 0.02f);

        std::vector<double> crossings;
        for (size_t i = delayBlocks + 1; i < values.size(); ++i)
            if (values[i - 1] < 0.0f && values[i] >= 0.0f)
                crossings.push_back ((double) i * c.block / rate);
        ASSERT_GE (crossings.size(), 3u);
        // The average spacing of the rising crossings: at 5 Hz that is 0.2 s, so 1 / period should
        // be 5 to within 2%.
        const double period = (crossings.back() - crossings.front()) / (double) (crossings.size() - 1);
        EXPECT_NEAR (1.0 / period, c.frequency, c.frequency * 0.02) << c.frequency;
    }
}
