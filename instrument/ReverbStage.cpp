#include "ReverbStage.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// JUCE's reverb gives the dry path twice the level asked of it; left out,
// the stage must do the same for the output not to change.
constexpr float reverbDryScale = 2.0f;

// -100 dB: a third of a 16-bit step. JUCE's reverb never falls silent on
// its own: the guard against denormals in its comb filters rounds their
// state to a fixed step, which leaves a residue circulating at -94 to
// -125 dB (a large room at full mix the loudest), so a lower threshold would
// keep large rooms computed for ever.
constexpr float inaudible = 1.0e-5f;

bool isSilent (const float* left, const float* right, int numSamples) noexcept
{
    bool silent = true;
    for (int i = 0; i < numSamples; ++i)
        silent &= (left[i] == 0.0f) & (right[i] == 0.0f);
    return silent;
}

float peakOf (const float* left, const float* right, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    return peak;
}
} // namespace

void ReverbStage::prepare (double sampleRate)
{
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    // The glide takes floor(10 ms) steps; a sample more is safe either way.
    samplesToSettle = (int) std::ceil (0.01 * sampleRate) + 1;
    samplesToFallQuiet = (int) std::ceil (0.1 * sampleRate);
    settledFor = 0;
    quietFor = 0;
    resting = false;
    starting = true;
}

juce::Reverb::Parameters ReverbStage::settingsFor (float roomSize, float mix) noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = 0.5f;
    p.wetLevel = mix;
    p.dryLevel = 1.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    return p;
}

void ReverbStage::process (float* left, float* right, int numSamples, float roomSize, float mix) noexcept
{
    follow (settingsFor (roomSize, mix));

    const bool settled = settledFor >= samplesToSettle;

    // A settled mix of 0: every wet gain is exactly 0.
    if (settled && mix == 0.0f)
    {
        rest();
        juce::FloatVectorOperations::multiply (left, reverbDryScale, numSamples);
        juce::FloatVectorOperations::multiply (right, reverbDryScale, numSamples);
        return;
    }

    // Looked at only here: with the mix at 0 nothing depends on it.
    const bool silentInput = isSilent (left, right, numSamples);

    // An empty room with nothing coming in stays silent (twice nothing).
    if (settled && resting && silentInput)
        return;

    resting = false;
    reverb.processStereo (left, right, numSamples);
    settledFor = std::min (settledFor + numSamples, samplesToSettle);
    followTail (left, right, numSamples, silentInput);
}

void ReverbStage::follow (const juce::Reverb::Parameters& wanted) noexcept
{
    if (wanted.roomSize != settings.roomSize || wanted.wetLevel != settings.wetLevel || wanted.dryLevel != settings.dryLevel)
        settledFor = 0;
    settings = wanted;
    reverb.setParameters (settings);
    if (starting)
    {
        reverb.settle();
        settledFor = samplesToSettle;
        starting = false;
    }
}

// The dry path keeps the level one-instrument mode gives it, so that turning
// parts on changes no part's loudness.
void ReverbStage::addRoomOfSend (float* left, float* right, int numSamples, float* sendLeft, float* sendRight, int sentSamples,
                                 float roomSize, float mix) noexcept
{
    auto wanted = settingsFor (roomSize, mix);
    wanted.dryLevel = 0.0f;
    follow (wanted);

    juce::FloatVectorOperations::multiply (left, reverbDryScale, numSamples);
    juce::FloatVectorOperations::multiply (right, reverbDryScale, numSamples);
    numSamples = std::min (numSamples, sentSamples);
    if (settledFor >= samplesToSettle && mix == 0.0f)
    {
        rest();
        return;
    }

    const bool silentInput = isSilent (sendLeft, sendRight, numSamples);
    if (settledFor >= samplesToSettle && resting && silentInput)
        return;

    resting = false;
    reverb.processStereo (sendLeft, sendRight, numSamples);
    settledFor = std::min (settledFor + numSamples, samplesToSettle);
    followTail (sendLeft, sendRight, numSamples, silentInput);
    juce::FloatVectorOperations::add (left, sendLeft, numSamples);
    juce::FloatVectorOperations::add (right, sendRight, numSamples);
}

void ReverbStage::followTail (const float* left, const float* right, int numSamples, bool silentInput) noexcept
{
    // With no input the output is the tail alone.
    if (! silentInput || peakOf (left, right, numSamples) >= inaudible)
    {
        quietFor = 0;
        return;
    }

    quietFor += numSamples;
    if (quietFor >= samplesToFallQuiet)
        rest();
}

void ReverbStage::rest() noexcept
{
    if (! resting)
        reverb.reset();
    resting = true;
    quietFor = 0;
}
} // namespace quenvar
