#include "voice/VoiceShaping.h"

#include "ControlMath.h"
#include "voice/ModulatorEvaluator.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
float centibelsToGain (float centibels) noexcept
{
    return (float) ControlMath::decibelsToGain (-centibels / 10.0f);
}

// A cutoff move smaller than this leaves the coefficients as they are.
constexpr float cutoffTolerance = 0.5f;
} // namespace

void VoiceShaping::start (const Region& region, int noteKey, int noteVelocity, const ChannelState* channel, double rate) noexcept
{
    synthesis = &region.synthesis;
    sampleRate = rate;
    key = noteKey;
    velocity = noteVelocity;

    modEnvelope.start (synthesis->modEnvelope, key, sampleRate);
    modLfo.start (synthesis->modLfo, sampleRate);
    vibLfo.start (synthesis->vibLfo, sampleRate);
    modulators.start (synthesis->modulators, ModulatorInputs::of (channel, key, velocity));

    filter.reset();
    filterRunning = false;
    filterSetCents = -1.0e9f;
    filterSetResonance = -1.0f;
    volumeFrom = volumeTo = 1.0f;
    followChannel (channel);
}

void VoiceShaping::release() noexcept
{
    modEnvelope.release();
}

void VoiceShaping::followChannel (const ChannelState* channel) noexcept
{
    if (synthesis == nullptr)
        return;
    if (modulators.liveCount() > 0)
        modulators.follow (ModulatorInputs::of (channel, key, velocity));

    const auto& s = *synthesis;
    auto offset = [this] (ModulationTarget t)
    { return modulators.offset (t); };
    modEnvToPitch = s.modEnvToPitch + offset (ModulationTarget::modEnvToPitch);
    modLfoToPitch = s.modLfoToPitch + offset (ModulationTarget::modLfoToPitch);
    vibLfoToPitch = s.vibLfoToPitch + offset (ModulationTarget::vibLfoToPitch);
    modEnvToCutoff = s.modEnvToFilterFc + offset (ModulationTarget::modEnvToFilterFc);
    modLfoToCutoff = s.modLfoToFilterFc + offset (ModulationTarget::modLfoToFilterFc);
    modLfoToVolume = s.modLfoToVolume + offset (ModulationTarget::modLfoToVolume);

    cutoffCents = s.filterCutoffCents + offset (ModulationTarget::cutoffCents)
                  + s.filterKeytrackCents * (float) (key - s.filterKeyCentre)
                  + s.filterVeltrackCents * (float) velocity / 127.0f;
    resonanceCb = s.filterResonanceCb + offset (ModulationTarget::resonanceCb);

    const float attenuation = offset (ModulationTarget::attenuationCb);
    attenuationGain = attenuation != 0.0f ? centibelsToGain (attenuation) : 1.0f;

    pitchMoves = modEnvToPitch != 0.0f || modLfoToPitch != 0.0f || vibLfoToPitch != 0.0f;
    filterMoves = modEnvToCutoff != 0.0f || modLfoToCutoff != 0.0f;
    volumeMoves = modLfoToVolume != 0.0f;
    modLfoHeard = modLfoToPitch != 0.0f || modLfoToCutoff != 0.0f || volumeMoves;
    if (! volumeMoves)
        volumeFrom = volumeTo = 1.0f;

    filterRunning = filterRunning || filterMoves || modulators.drivesLive (ModulationTarget::cutoffCents)
                    || modulators.drivesLive (ModulationTarget::resonanceCb);
    if (! filterMoves)
        updateFilter (cutoffCents);
}

void VoiceShaping::updateFilter (float cents, bool ahead) noexcept
{
    if (std::abs (cents - filterSetCents) < cutoffTolerance && resonanceCb == filterSetResonance)
        return;
    filterSetCents = cents;
    filterSetResonance = resonanceCb;
    // Only a moving cutoff is set ahead, and a moving filter always runs.
    if (ahead)
        filter.setNextResponse (cents, resonanceCb, sampleRate, synthesis->filterResponse);
    else
        filter.setResponse (cents, resonanceCb, sampleRate, filterRunning, synthesis->filterResponse);
    filterRunning = ! filter.isBypassed();
}

float VoiceShaping::nextEnvelope (int numSamples) noexcept
{
    // The attack rises on the standard's convex curve, as FluidSynth and
    // the hardware it follows shape it: most of the way up early on.
    const bool attacking = modEnvelope.stage() == ModEnvelope::Stage::attack;
    const float level = modEnvelope.next (numSamples);
    return attacking ? ModulatorEvaluator::convex (level) : level;
}

double VoiceShaping::nextControlBlock (int numSamples, bool ahead) noexcept
{
    const float envelope = nextEnvelope (numSamples);
    // An LFO that nothing follows only keeps time (its depths may become
    // non-zero later, through a controller).
    const auto valueOf = [numSamples] (Lfo& lfo, bool heard)
    {
        if (heard)
            return lfo.next (numSamples);
        lfo.skip (numSamples);
        return 0.0f;
    };
    const float mod = valueOf (modLfo, modLfoHeard);
    const float vibrato = valueOf (vibLfo, vibLfoToPitch != 0.0f);

    if (filterMoves)
        updateFilter (cutoffCents + envelope * modEnvToCutoff + mod * modLfoToCutoff, ahead);

    if (volumeMoves)
    {
        volumeFrom = volumeTo;
        // A positive swing with a positive amount is louder; as in
        // FluidSynth, the swing never lifts the note above its own level
        // (that half of it holds there).
        volumeTo = std::min (1.0f, centibelsToGain (-mod * modLfoToVolume));
    }

    if (! pitchMoves)
        return 1.0;
    const float cents = envelope * modEnvToPitch + mod * modLfoToPitch + vibrato * vibLfoToPitch;
    return ControlMath::exp2 ((double) cents / 1200.0);
}

void VoiceShaping::skip (int numSamples) noexcept
{
    modEnvelope.next (numSamples);
    modLfo.skip (numSamples);
    vibLfo.skip (numSamples);
}
} // namespace quenvar
