#include "voice/LinearInterpolation.h"
#include "voice/VectorUnits.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace quenvar;
using namespace quenvar::fixedpoint;

namespace
{
// A recording that ends where a page no one may read begins: reading even
// one frame past its end stops the test program.
class GuardedRecording
{
public:
    explicit GuardedRecording (const std::vector<int16_t>& frames) :
        page ((size_t) sysconf (_SC_PAGESIZE)),
        size ((frames.size() * sizeof (int16_t) + page - 1) / page * page + page)
    {
        memory = static_cast<char*> (mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        char* const guard = memory + size - page;
        mprotect (guard, page, PROT_NONE);
        begin = reinterpret_cast<int16_t*> (guard) - frames.size();
        std::memcpy (begin, frames.data(), frames.size() * sizeof (int16_t));
    }

    ~GuardedRecording() { munmap (memory, size); }

    const int16_t* frames() const { return begin; }

private:
    size_t page, size;
    char* memory = nullptr;
    int16_t* begin = nullptr;
};

// Full-scale noise with both extremes, so a frame's sign is checked in
// every lane.
std::vector<int16_t> noise (int length)
{
    std::vector<int16_t> frames ((size_t) length);
    uint32_t state = 12345;
    for (auto& f : frames)
    {
        state = state * 1664525u + 1013904223u;
        f = (int16_t) (state >> 16);
    }
    frames[3] = INT16_MIN;
    frames[4] = INT16_MAX;
    return frames;
}
} // namespace

// The AVX2 version against the one for any x86-64: steps that keep eight
// samples within eight frames, within sixteen, and beyond (each read its own
// way), from positions across a frame, for runs with and without a tail of
// fewer than eight samples, the last of them leaning on the recording's last
// frame (the guard page catches a read past it).
TEST (LinearInterpolation, TheVectorVersionReadsAsTheSerialOneDoes)
{
    if (! VectorUnits::haveAvx2())
        GTEST_SKIP() << "this processor has no AVX2";

    constexpr int length = 3000;
    const auto frames = noise (length);
    const GuardedRecording recording (frames);

    for (const double step : { 0.0, 0.173, 0.999999, 1.0, 1.000001, 1.5, 2.0, 2.000001, 3.7, 11.25 })
        for (const double fraction : { 0.0, 0.5, 0.9999999 })
            for (const int count : { 1, 7, 8, 61, 64 })
                for (const bool atTheEnd : { false, true })
                {
                    const Fixed fixedStep = toFixed (step);
                    // At the end: the last sample lies in the last frame
                    // but one, which leans on the last frame.
                    const double last = length - 2 + fraction;
                    const double first = atTheEnd ? last - (double) fixedStep / fixedOne * (count - 1) : 10.0 + fraction;
                    const Fixed position = toFixed (std::floor (first)) + toFixed (first - std::floor (first));
                    if (position < 0 || ((position + (count - 1) * fixedStep) >> 32) >= length - 1)
                        continue;

                    std::vector<float> serial ((size_t) count), vectorised ((size_t) count);
                    LinearInterpolation::readSerially (recording.frames(), position, fixedStep, serial.data(), count);
                    LinearInterpolation::readVectorised (recording.frames(), length, position, fixedStep, vectorised.data(), count);
                    for (int i = 0; i < count; ++i)
                        ASSERT_FLOAT_EQ (vectorised[(size_t) i], serial[(size_t) i])
                            << "step " << step << ", from " << first << ", " << count << " samples, sample " << i;
                }
}

// The serial version is itself the plain reading: the frame below the
// position plus the way to the next one, weighed by the fraction.
TEST (LinearInterpolation, SeriallyEachSampleLiesOnTheLineBetweenItsFrames)
{
    const auto frames = noise (200);
    const Fixed step = toFixed (0.37);
    const Fixed start = toFixed (5.25);
    float out[100];
    LinearInterpolation::readSerially (frames.data(), start, step, out, 100);
    for (int i = 0; i < 100; ++i)
    {
        const double position = (double) (start + i * step) / fixedOne;
        const auto frame = (size_t) position;
        const double expected = frames[frame] + (frames[frame + 1] - frames[frame]) * (position - (double) frame);
        ASSERT_NEAR (out[i], expected, 0.01) << "sample " << i;
    }
}
