/*
 * Accumulates per-sample statistics over rendered blocks. The first add scans the first
 * numChannels channels of a buffer; the second merges another scan, taking the larger peak and
 * summing the counts.
 */
#include "AudioScan.h"

#include <cfloat>
#include <cmath>

namespace quenvar::validate
{
void AudioScan::add (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* data = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = data[i];
            // NaNs and infinities are counted but kept out of the peak, so one bad sample does not
            // hide the level of the rest.
            if (std::isnan (sample))
                ++nans;
            else if (std::isinf (sample))
                ++infinities;
            else
            {
                const auto magnitude = std::abs (sample);
                // Nonzero magnitudes below FLT_MIN are subnormal; exact zeros are not counted.
                if (magnitude > 0.0f && magnitude < FLT_MIN)
                    ++denormals;
                peak = juce::jmax (peak, magnitude);
            }
        }
    }
    // Counts sample frames, not channel samples: two channels of 512 add 512.
    samples += numSamples;
}

void AudioScan::add (const AudioScan& other)
{
    peak = juce::jmax (peak, other.peak);
    nans += other.nans;
    infinities += other.infinities;
    denormals += other.denormals;
    samples += other.samples;
}

juce::String AudioScan::describe() const
{
    const auto level = peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak, -300.0f), 1) + " dBFS"
                                   : juce::String ("silent");
    return "peak " + level + ", " + juce::String (nans) + " NaN, " + juce::String (infinities) + " Inf, "
         + juce::String (denormals) + " denormal in " + juce::String (samples) + " samples";
}
} // namespace quenvar::validate
