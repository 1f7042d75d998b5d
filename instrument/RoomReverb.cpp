/*
 * Reproduces JUCE's reverb for a stereo pair: each sample's mono input, scaled by gain, feeds
 * eight parallel damped combs per channel, whose sum runs through four all-passes in series before
 * wet and dry gains mix both channels into the output. setSampleRate sizes every delay line from
 * its 44.1 kHz tuning and resets the glides. setParameters only sets targets, which the smoothed
 * values reach over glideSeconds unless settle ends them at once. Comb and AllPass both lean on
 * Line's exchange, which returns the held value and writes the new one in a single step.
 */
#include "RoomReverb.h"

namespace quenvar
{
namespace
{
// Delay lengths in samples at 44.1 kHz; the right channel's are longer by
// the stereo spread.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
// Added to each right-channel tuning before scaling, with integer division truncating: at 48 kHz
// the first left comb is (48000 × 1116) / 44100 = 1214 samples and the first right comb is (48000
// × 1139) / 44100 = 1239.
constexpr int stereoSpread = 23;
constexpr double glideSeconds = 0.01;

// Adding and taking away 0.1 flushes a denormal to zero, as JUCE's lines do
// on Intel processors; elsewhere JUCE leaves the value as it is.
inline void flushDenormal ([[maybe_unused]] float& value) noexcept
{
#if JUCE_INTEL
    value += 0.1f;
    value -= 0.1f;
#endif
}
} // namespace

void RoomReverb::Line::setSize (int size)
{
    if (size != (int) buffer.size())
    {
        // A size under 1 becomes one sample, so exchange always has a slot to use; only a change
        // of size reallocates and rewinds the index, while the clear below runs every time.
        buffer.assign ((size_t) std::max (size, 1), 0.0f);
        index = 0;
    }
    clear();
}

float RoomReverb::Comb::process (float input, float damp, float feedbackLevel) noexcept
{
    const float output = line.buffer[(size_t) line.index];
    // A one-pole low-pass on the comb's output: at the stage's damping of 0.5, damp is 0.2, so the
    // new value keeps 80% of the delayed sample and 20% of the last filtered value.
    last = (output * (1.0f - damp)) + (last * damp);
    flushDenormal (last);
    float temp = input + (last * feedbackLevel);
    flushDenormal (temp);
    line.exchange (temp);
    return output;
}

float RoomReverb::AllPass::process (float input) noexcept
{
    const float bufferedValue = line.buffer[(size_t) line.index];
    float temp = input + (bufferedValue * 0.5f);
    flushDenormal (temp);
    line.exchange (temp);
    // The line receives the input plus half the delayed value, while the output is the delayed
    // value minus the input.
    return bufferedValue - input;
}

RoomReverb::RoomReverb()
{
    setParameters ({});
    setSampleRate (44100.0);
}

void RoomReverb::setSampleRate (double sampleRate)
{
    // The rate is truncated to whole hertz before it scales the tunings.
    const int rate = (int) sampleRate;
    for (int i = 0; i < numCombs; ++i)
    {
        combs[0][i].line.setSize ((rate * combTunings[i]) / 44100);
        combs[1][i].line.setSize ((rate * (combTunings[i] + stereoSpread)) / 44100);
        combs[0][i].last = combs[1][i].last = 0.0f;
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][i].line.setSize ((rate * allPassTunings[i]) / 44100);
        allPasses[1][i].line.setSize ((rate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, glideSeconds);
}

void RoomReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& comb : channel)
        {
            comb.line.clear();
            comb.last = 0.0f;
        }
    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            allPass.line.clear();
}

void RoomReverb::setParameters (const juce::Reverb::Parameters& p) noexcept
{
    // Wet is scaled by 3 and dry by 2; at width 1 wetGain1 is 3 × wetLevel and wetGain2 is 0, so
    // no channel's room crosses into the other.
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    const bool frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    // Freezing sets the input gain to 0 at once and glides feedback to 1 with no damping, so the
    // lines recirculate as they are; otherwise roomSize 0 to 1 maps feedback to 0.7 to 0.98.
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void RoomReverb::settle() noexcept
{
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->setCurrentAndTargetValue (value->getTargetValue());
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (int j = 0; j < numCombs; ++j)
        {
            outL += combs[0][j].process (input, damp, feedbackLevel);
            outR += combs[1][j].process (input, damp, feedbackLevel);
        }

        for (int j = 0; j < numAllPasses; ++j)
        {
            outL = allPasses[0][j].process (outL);
            outR = allPasses[1][j].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();
        // wetGain2 mixes each channel's room into the other, and dry scales the original sample.
        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}
} // namespace quenvar
