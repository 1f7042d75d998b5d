#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace quenvar
{
// JUCE's reverb (eight combs and four all-passes a channel, at JUCE's
// tunings, gains and 10 ms glides), computed with the same operations in the
// same order, so its output is the same bit for bit. Each delay line wraps
// with a comparison where JUCE's takes a remainder: the twenty-four integer
// divisions a stereo sample cost more than all the filtering, and made the
// room as dear as some fifty voices.
class RoomReverb
{
public:
    RoomReverb();

    // Sizes the lines for the rate and empties them; the glides end where
    // they were heading.
    void setSampleRate (double sampleRate);

    // Empties the lines.
    void reset() noexcept;

    // The new settings are glided to over 10 ms.
    void setParameters (const juce::Reverb::Parameters& parameters) noexcept;

    // Ends every glide at once where it was heading.
    void settle() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    // A delay line that hands back what it held `size` samples ago.
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;

        void setSize (int size);
        void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

        float exchange (float value) noexcept
        {
            const float held = buffer[(size_t) index];
            buffer[(size_t) index] = value;
            if (++index == (int) buffer.size())
                index = 0;
            return held;
        }
    };

    struct Comb
    {
        Line line;
        float last = 0.0f;
        float process (float input, float damp, float feedback) noexcept;
    };

    struct AllPass
    {
        Line line;
        float process (float input) noexcept;
    };

    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    float gain = 0.015f;
    Comb combs[2][numCombs];
    AllPass allPasses[2][numAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
} // namespace quenvar
