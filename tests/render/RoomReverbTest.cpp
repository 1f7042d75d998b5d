#include "instrument/RoomReverb.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quenvar;

namespace
{
juce::Reverb::Parameters settings (float roomSize, float damping, float wet, float dry, float width, float freeze)
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = damping;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = freeze;
    return p;
}

// One stretch of a test programme: this many samples of noise (or silence)
// in blocks of this size, after these settings (and, if asked, a reset).
struct Stretch
{
    juce::Reverb::Parameters parameters;
    int samples, blockSize;
    bool noise, resetFirst;
};
} // namespace

TEST (RoomReverb, SoundsAsJucesReverbBitForBit)
{
    // Blocks shorter and longer than every delay line, so that the lines
    // wrap inside blocks and at their edges; settings that glide, freeze and
    // thaw; a reset with the room ringing; silence for the tail.
    const std::vector<Stretch> programme = {
        { settings (0.5f, 0.5f, 0.33f, 0.4f, 1.0f, 0.0f), 3000, 512, true, false },
        { settings (0.9f, 0.2f, 1.0f, 0.0f, 0.5f, 0.0f), 5000, 7, true, false },
        { settings (0.9f, 0.2f, 1.0f, 0.0f, 0.5f, 0.0f), 4000, 4096, false, false },
        { settings (0.3f, 0.8f, 0.5f, 1.0f, 0.0f, 1.0f), 6000, 1, true, false },
        { settings (0.3f, 0.8f, 0.5f, 1.0f, 0.0f, 0.0f), 6000, 333, true, false },
        { settings (0.7f, 0.5f, 0.3f, 1.0f, 1.0f, 0.0f), 3000, 512, true, true },
        { settings (0.7f, 0.5f, 0.3f, 1.0f, 1.0f, 0.0f), 20000, 1024, false, false },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
    {
        juce::Reverb plain;
        RoomReverb room;
        plain.setSampleRate (rate);
        room.setSampleRate (rate);

        juce::Random random (11);
        int64_t position = 0;
        for (const auto& stretch : programme)
        {
            if (stretch.resetFirst)
            {
                plain.reset();
                room.reset();
            }
            plain.setParameters (stretch.parameters);
            room.setParameters (stretch.parameters);

            for (int done = 0; done < stretch.samples; done += stretch.blockSize)
            {
                const int n = std::min (stretch.blockSize, stretch.samples - done);
                std::vector<float> pl ((size_t) n), pr ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    pl[(size_t) i] = stretch.noise ? random.nextFloat() - 0.5f : 0.0f;
                    pr[(size_t) i] = stretch.noise ? random.nextFloat() - 0.5f : 0.0f;
                }
                auto rl = pl, rr = pr;
                plain.processStereo (pl.data(), pr.data(), n);
                room.processStereo (rl.data(), rr.data(), n);

                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (pl[(size_t) i] == rl[(size_t) i] && pr[(size_t) i] == rr[(size_t) i])
                        << "at " << rate << " Hz, sample " << position + i << ": " << pl[(size_t) i] << " " << pr[(size_t) i]
                        << " against " << rl[(size_t) i] << " " << rr[(size_t) i];
                position += n;
            }
        }
    }
}
