#include "voice/SampleReader.h"
#include "support/SyntheticBank.h"
#include "voice/SincKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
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

// The plain way to read with a kernel of more frames: per sample, every
// frame the kernel reaches looked up one by one. Past the loop end the
// sound goes on from the loop start; inside the loop, what comes before
// the loop start is the loop's end; outside the recording its edge frame is
// held.
struct ReferenceKernelReader
{
    Interpolation interpolation;

    static int32_t storedFrame (const Region& r, bool looping, int32_t frame, int32_t wanted)
    {
        if (looping)
        {
            const int32_t loopLength = r.loopEnd - r.loopStart;
            while (wanted >= r.loopEnd)
                wanted -= loopLength;
            while (frame >= r.loopStart && wanted < r.loopStart)
                wanted += loopLength;
        }
        return std::clamp (wanted, 0, r.length - 1);
    }

    // Catmull-Rom by its four weights.
    static double cubic (const float* w, double t)
    {
        return w[0] * (-0.5 * t + t * t - 0.5 * t * t * t) + w[1] * (1.0 - 2.5 * t * t + 1.5 * t * t * t)
               + w[2] * (0.5 * t + 2.0 * t * t - 1.5 * t * t * t) + w[3] * (-0.5 * t * t + 0.5 * t * t * t);
    }

    int operator() (const Region& r, bool looping, double& position, double step, float* out, int count) const
    {
        const bool sinc = interpolation == Interpolation::sinc;
        const int taps = sinc ? SincKernel::taps : 4, before = sinc ? SincKernel::before : 1;
        double pos = position;
        int i = 0;
        for (; i < count; ++i)
        {
            if (looping && pos >= r.loopEnd)
                pos = r.loopStart + std::fmod (pos - r.loopStart, (double) r.loopEnd - r.loopStart);
            if (pos >= r.length)
                break;

            const auto frame = (int32_t) pos;
            float window[SincKernel::taps];
            for (int k = 0; k < taps; ++k)
                window[k] = ReferenceReader::frameAt (r, storedFrame (r, looping, frame, frame - before + k));
            const double t = pos - frame;
            out[i] = sinc ? SincKernel::apply (window, (uint32_t) std::llround (t * 4294967296.0)) : (float) cubic (window, t);
            pos += step;
        }
        position = pos;
        return i;
    }
};

using ReadFunction = std::function<int (const Region&, bool, double&, double, float*, int)>;

ReadFunction readerWith (Interpolation interpolation)
{
    return [interpolation] (const Region& r, bool looping, double& position, double step, float* out, int count)
    { return SampleReader::read (r, looping, position, step, out, count, interpolation); };
}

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

Reading readAll (const ReadFunction& read, const Region& r, bool looping, double from, double step, int samples)
{
    Reading reading;
    reading.position = from;
    float run[64];
    while ((int) reading.values.size() < samples)
    {
        const int got = read (r, looping, reading.position, step, run, 64);
        reading.values.insert (reading.values.end(), run, run + got);
        if (got < 64)
            break;
    }
    return reading;
}

void expectSameReading (const Region& r,
                        const std::vector<double>& steps,
                        const std::vector<Loop>& loops,
                        const ReadFunction& reference = ReferenceReader::read,
                        const ReadFunction& reader = readerWith (Interpolation::linear),
                        float tolerance = 1.0e-3f)
{
    for (const double wantedStep : steps)
        for (const auto& loop : loops)
        {
            Region region = r;
            region.loopStart = loop.start;
            region.loopEnd = loop.end;
            const bool looping = loop.end > loop.start;
            const int end = looping ? loop.end : region.length;

            // From the start, from just inside the loop, and from just
            // before the wrap or the end.
            for (const double from : { 0.0, region.loopStart + 0.5, end - 1.5, end - 0.25 })
            {
                // Steps on a 2^-24 grid walk the same positions in double and
                // in fixed point, so a step that lands exactly on the loop end
                // lands there in both: what is compared is the wrap and the
                // interpolation, not rounding.
                const double step = std::round (wantedStep * 16777216.0) / 16777216.0;
                const auto expected = readAll (reference, region, looping, from, step, 3000);
                const auto heard = readAll (reader, region, looping, from, step, 3000);

                SCOPED_TRACE (testing::Message() << "step " << wantedStep << ", loop " << loop.name << ", from " << from);
                ASSERT_EQ (heard.values.size(), expected.values.size());
                for (size_t i = 0; i < expected.values.size(); ++i)
                    ASSERT_NEAR (heard.values[i], expected.values[i], tolerance) << "sample " << i;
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

// The longer kernels against their plain reading, 16- and 24-bit: the runs,
// the loop wraps and the recording's edges must not change a sample.
TEST (SampleReader, CubicAndSincReadAsThePlainKernelReaderDoes)
{
    const auto frames = sineTable (tableFrames, 37.3, 0.12f);
    std::vector<uint8_t> low;
    for (int i = 0; i < tableFrames; ++i)
        low.push_back ((uint8_t) (i * 37));

    for (const auto interpolation : { Interpolation::cubic, Interpolation::sinc })
        for (const bool deep : { false, true })
        {
            SCOPED_TRACE (testing::Message() << (interpolation == Interpolation::sinc ? "sinc" : "cubic") << (deep ? ", 24-bit" : ""));
            auto region = regionOf (frames);
            region.synthesis.lowBytes = deep ? low.data() : nullptr;
            expectSameReading (region, steps, loops, ReferenceKernelReader { interpolation }, readerWith (interpolation), 1.0e-2f);
        }
}

// A constant recording between frames far from it: every kernel's weights
// sum to one, so the constant reads back exactly unless a frame outside the
// region is read, at the start, at the end, or round a loop.
TEST (SampleReader, CubicAndSincReadNothingOutsideTheRegion)
{
    constexpr int16_t level = 1000;
    std::vector<int16_t> frames (400, 30000);
    for (size_t i = 100; i < 300; ++i)
        frames[i] = level;
    Region region;
    region.samples = frames.data() + 100;
    region.length = 200;

    for (const auto interpolation : { Interpolation::cubic, Interpolation::sinc })
        for (const auto& loop : std::vector<Loop> { { "none", 0, 0 }, { "inside", 50, 150 }, { "ending with the recording", 0, 200 }, { "of one frame", 199, 200 } })
            for (const double step : { 0.3, 1.7, 5.5 })
                for (const double from : { 0.0, 0.4, 198.6 })
                {
                    region.loopStart = loop.start;
                    region.loopEnd = loop.end;
                    const auto reading = readAll (readerWith (interpolation), region, loop.end > 0, from, step, 500);
                    for (size_t i = 0; i < reading.values.size(); ++i)
                        ASSERT_NEAR (reading.values[i], level, 0.05)
                            << (interpolation == Interpolation::sinc ? "sinc" : "cubic") << ", loop " << loop.name << ", step " << step << ", from " << from << ", sample " << i;
                }
}

// A loop of exactly ten cycles of a sine, with silence before and after it:
// read round the loop many times, every kernel follows the sine across the
// wrap as if it went on for ever. A kernel that reached the silence would
// miss by thousands of units.
TEST (SampleReader, CubicAndSincGoRoundALoopWithoutASeam)
{
    constexpr double period = 40.0, amplitude = 0.25 * 32767.0;
    const auto cycles = sineTable (400, period, 0.25f);
    std::vector<int16_t> frames (600, 0);
    std::copy (cycles.begin(), cycles.end(), frames.begin() + 100);
    auto region = regionOf (frames);
    region.loopStart = 100;
    region.loopEnd = 500;

    struct Case
    {
        Interpolation interpolation;
        double worst; // of the sine's amplitude
    };
    for (const auto& c : { Case { Interpolation::cubic, 1.0e-3 }, Case { Interpolation::sinc, 1.0e-3 } })
        for (const double step : { 0.77, 3.3 })
        {
            const auto reading = readAll (readerWith (c.interpolation), region, true, 100.0, step, 4000);
            ASSERT_GE (reading.values.size(), 4000u);
            double worst = 0.0;
            for (size_t i = 0; i < reading.values.size(); ++i)
            {
                const double expected = amplitude * std::sin (2.0 * M_PI * (double) i * step / period);
                worst = std::max (worst, std::abs (reading.values[i] - expected) / amplitude);
            }
            EXPECT_LT (worst, c.worst) << (c.interpolation == Interpolation::sinc ? "sinc" : "cubic") << ", step " << step;
        }
}

// A voice keeps its position in fixed point from one run to the next, and
// its step changes every run while the pitch moves: the values and the
// position must stay exactly those of reading through a double position.
TEST (SampleReader, AFixedPointPositionReadsAsADoubleOneRunAfterRun)
{
    const auto frames = sineTable (tableFrames, 37.3, 0.12f);
    for (const double step : steps)
        for (const auto& loop : loops)
        {
            SCOPED_TRACE (testing::Message() << "step " << step << ", loop " << loop.name);
            auto region = regionOf (frames);
            region.loopStart = loop.start;
            region.loopEnd = loop.end;
            const bool looping = loop.end > loop.start;

            double position = 3.25;
            auto fixedPosition = fixedpoint::toFixed (position);
            for (int runIndex = 0; runIndex < 200; ++runIndex)
            {
                const double runStep = step * (1.0 + 0.01 * std::sin (runIndex * 0.7));
                float expected[32], heard[32];
                const int expectedCount = SampleReader::read (region, looping, position, runStep, expected, 32);
                const int heardCount = SampleReader::read (region, looping, fixedPosition, fixedpoint::toFixed (runStep), heard, 32);
                ASSERT_EQ (heardCount, expectedCount) << "run " << runIndex;
                for (int i = 0; i < expectedCount; ++i)
                    ASSERT_EQ (heard[i], expected[i]) << "run " << runIndex << ", sample " << i;
                ASSERT_EQ (fixedPosition, fixedpoint::toFixed (position)) << "run " << runIndex;
                if (expectedCount < 32)
                    break;
            }
        }
}
