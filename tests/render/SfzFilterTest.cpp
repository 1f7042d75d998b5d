// Each SFZ filter type heard through the whole player: white noise through
// a region's filter, its response measured against the noise itself.
#include "SfzRig.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr double rate = 48000.0;
constexpr double stepsPerOctave = 24.0;

std::vector<float> whiteNoise (int frames)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
    std::vector<float> noise ((size_t) frames);
    for (auto& x : noise)
        x = uniform (generator);
    return noise;
}

// Frequencies from cutoff / 8 to cutoff x 8 (below 20 kHz), 1/24 octave apart.
std::vector<double> grid (double cutoff)
{
    std::vector<double> frequencies;
    for (double f = cutoff / 8.0; f <= std::min (cutoff * 8.0, 20000.0); f *= std::exp2 (1.0 / stepsPerOctave))
        frequencies.push_back (f);
    return frequencies;
}

// Where the response first crosses `level` dB going up the grid (falling
// when `falling`), interpolated in octaves; 0 when it never does.
double crossing (const std::vector<double>& frequencies, const std::vector<double>& gains, double level, bool falling, size_t from = 0)
{
    for (size_t i = std::max<size_t> (from, 1); i < gains.size(); ++i)
    {
        const bool crossed = falling ? gains[i - 1] >= level && gains[i] < level : gains[i - 1] < level && gains[i] >= level;
        if (crossed)
        {
            const double t = (level - gains[i - 1]) / (gains[i] - gains[i - 1]);
            return frequencies[i - 1] * std::exp2 (t / stepsPerOctave);
        }
    }
    return 0.0;
}

// The -3 dB point of a low-pass or high-pass below its passband's level, or
// the centre of a band-pass: the geometric mean of its two -3 dB points
// below its peak.
double measuredPoint (const std::string& type, const std::vector<double>& frequencies, const std::vector<double>& gains)
{
    if (type == "bpf_2p")
    {
        const auto peak = (size_t) (std::max_element (gains.begin(), gains.end()) - gains.begin());
        const double level = gains[peak] - 3.0;
        const double low = crossing (frequencies, gains, level, false);
        const double high = crossing (frequencies, gains, level, true, peak);
        return std::sqrt (low * high);
    }
    const bool lowpass = type.rfind ("lpf", 0) == 0;
    const double passband = lowpass ? gains.front() : gains.back();
    return crossing (frequencies, gains, passband - 3.0, lowpass);
}
} // namespace

// Each filter type's -3 dB point (a band-pass's centre) lies within a third
// of an octave of the region's cutoff, at cutoffs across the range.
TEST (SfzFilter, EachTypesMeasuredPointLiesAtItsCutoff)
{
    const char* const types[] = { "lpf_1p", "lpf_2p", "hpf_2p", "bpf_2p" };
    const double cutoffs[] = { 250.0, 1000.0, 4000.0 };

    const int length = (int) (2.0 * rate);
    const auto noise = whiteNoise (length + (int) rate);
    for (const auto* type : types)
        for (const double cutoff : cutoffs)
        {
            SfzRig sfz;
            WavWriter wav;
            wav.sampleRate = 48000;
            wav.channels = { noise };
            wav.writeTo (sfz.fixture.folder().getChildFile ("noise.wav"));
            sfz.load (juce::String ("<region> sample=noise.wav key=60 loop_mode=no_loop fil_type=") + type
                      + " cutoff=" + juce::String (cutoff) + "\n");
            const auto sound = sfz.play (length, { { keyOn (60), 0 } });

            // The note starts the sample at its first frame at the output's
            // rate, so input and output line up sample for sample.
            const int from = (int) (0.25 * rate);
            const auto frequencies = grid (cutoff);
            const auto gains = transferDb (noise.data() + from, sound.getReadPointer (0, from), length - from, rate, frequencies);
            const double measured = measuredPoint (type, frequencies, gains);
            std::cout << "[ figures  ] " << type << " at " << cutoff << " Hz: measured " << measured << " Hz\n";
            ASSERT_GT (measured, 0.0) << type << " " << cutoff;
            EXPECT_LE (std::abs (std::log2 (measured / cutoff)), 1.0 / 3.0) << type << " at " << cutoff << " Hz measured " << measured;
        }
}
