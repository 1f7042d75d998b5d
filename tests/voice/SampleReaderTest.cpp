#include "voice/SampleReader.h"
#include "support/SyntheticBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// The plain way to read a recording, which the fast reader must match: a
// double position, the loop wrapped with fmod, one decision per sample.
struct ReferenceReader
{
    static float frameAt (const Region& r, int32_t frame)
    {
        const auto* low = r.synthesis.lowBytes;
        return (float) r.samples[frame] + (low != nullptr ? (float) low[frame] / 256.0f : 0.0f);
    }

    static int read (const Region& r, bool looping, double& position, double step, float* out, int count)
    {
        const double loopLength = (double) r.loopEnd - r.loopStart;
        double pos = position;
        int i = 0;
        for (; i < count; ++i)
        {
            if (looping && pos >= r.loopEnd)
                pos = r.loopStart + std::fmod (pos - r.loopStart, loopLength);
            if (pos >= r.length)
                break;

            const auto frame = (int32_t) pos;
            float x = frameAt (r, frame);
            if (frame + 1 < r.length)
                x += (frameAt (r, frame + 1) - x) * (float) (pos - frame);
            out[i] = x;
            pos += step;
        }
        position = pos;
        return i;
    }
};

constexpr int tableFrames = 1000;

struct Loop
{
    const char* name;
    int start, end; // both 0: no loop
};

// Where each reader ran out, and what it read, in the voice's runs of 64.
struct Reading
{
    std::vector<float> values;
    double position = 0.0;
};

template <typename Reader>
Reading readAll (const Region& r, bool looping, double from, double step, int samples)
{
    Reading reading;
    reading.position = from;
    float run[64];
    while ((int) reading.values.size() < samples)
    {
        const int got = Reader::read (r, looping, reading.position, step, run, 64);
        reading.values.insert (reading.values.end(), run, run + got);
        if (got < 64)
            break;
    }
    return reading;
}

void expectSameReading (const Region& r, const std::vector<double>& steps, const std::vector<Loop>& loops)
{
    for (const double wantedStep : steps)
        for (const auto& loop : loops)
        {
            Region region = r;
            region.loopStart = loop.start;
            region.loopEnd = loop.end;
            const bool looping = loop.end > loop.start;
            const int end = looping ? loop.end : region.length;

            // From the start, and from just before the wrap or the end.
            for (const double from : { 0.0, end - 1.5, end - 0.25 })
            {
                // Steps on a 2^-24 grid walk the same positions in double and
                // in fixed point, so a step that lands exactly on the loop end
                // lands there in both: what is compared is the wrap and the
                // interpolation, not rounding.
                const double step = std::round (wantedStep * 16777216.0) / 16777216.0;
                const auto expected = readAll<ReferenceReader> (region, looping, from, step, 3000);
                const auto heard = readAll<SampleReader> (region, looping, from, step, 3000);

                SCOPED_TRACE (testing::Message() << "step " << wantedStep << ", loop " << loop.name << ", from " << from);
                ASSERT_EQ (heard.values.size(), expected.values.size());
                for (size_t i = 0; i < expected.values.size(); ++i)
                    ASSERT_NEAR (heard.values[i], expected.values[i], 1.0e-3) << "sample " << i;
                EXPECT_NEAR (heard.position, expected.position, 1.0e-6);
            }
        }
}

const std::vector<double> steps = { 0.25, 0.75, 1.0, 1.25, 2.9, 7.3 };

const std::vector<Loop> loops = {
    { "none", 0, 0 },
    { "of one frame", 500, 501 },
    { "of two frames", 500, 502 },
    { "large", 100, 900 },
    { "ending with the recording", 100, tableFrames },
};

Region regionOf (const std::vector<int16_t>& frames)
{
    Region r;
    r.samples = frames.data();
    r.length = (int32_t) frames.size();
    return r;
}
} // namespace

TEST (SampleReader, ReadsAsThePlainReaderDoesAtEveryStepAndLoop)
{
    const auto frames = sineTable (tableFrames, 37.3, 0.12f);
    expectSameReading (regionOf (frames), steps, loops);
}

TEST (SampleReader, ATwentyFourBitRecordingKeepsItsLowByte)
{
    const auto frames = sineTable (tableFrames, 37.3, 0.12f);
    std::vector<uint8_t> low;
    for (int i = 0; i < tableFrames; ++i)
        low.push_back ((uint8_t) (i * 37));

    auto region = regionOf (frames);
    region.synthesis.lowBytes = low.data();
    expectSameReading (region, steps, loops);

    // Between two frames the low bytes are interpolated too.
    double position = 10.5;
    float value = 0.0f;
    ASSERT_EQ (SampleReader::read (region, false, position, 1.0, &value, 1), 1);
    const float expected = ((frames[10] + low[10] / 256.0f) + (frames[11] + low[11] / 256.0f)) / 2.0f;
    EXPECT_NEAR (value, expected, 1.0e-3);
}
