#include "OrchestraVoice.h"

#include "RegionChoice.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
OrchestraVoice::OrchestraVoice (const std::atomic<float>* attackScaleToFollow,
                                const std::atomic<float>* releaseScaleToFollow,
                                const std::atomic<float>* transposeToFollow)
    : attackScale (attackScaleToFollow),
      releaseScale (releaseScaleToFollow),
      transpose (transposeToFollow)
{
}

bool OrchestraVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<OrchestraSound*> (sound) != nullptr;
}

float OrchestraVoice::wheelToSemitones (int pitchWheelPosition) noexcept
{
    return (float) (pitchWheelPosition - 8192) / 8192.0f * pitchBendRange;
}

double OrchestraVoice::envelopeRate() const noexcept
{
    return std::max (getSampleRate(), 1.0);
}

double OrchestraVoice::pitchRate() const noexcept
{
    const double rate = getSampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

void OrchestraVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    region = nullptr;
    voiceBank.reset();

    auto* orchestraSound = dynamic_cast<OrchestraSound*> (sound);
    if (orchestraSound == nullptr)
    {
        stopImmediately();
        return;
    }

    voiceBank = orchestraSound->currentBank();
    const auto& regions = voiceBank != nullptr ? voiceBank->regionsForPreset (orchestraSound->presetIndex.load())
                                               : emptyRegionList();
    const bool isSfzBank = voiceBank != nullptr && voiceBank->sfz != nullptr;
    const auto* chosen = chooseRegion (regions, midiNoteNumber, midiVelocity (velocity), isSfzBank);

    if (chosen == nullptr)
    {
        stopImmediately();
        return;
    }

    if (chosen->exclusiveClass > 0)
        stopOthersInExclusiveClass (*orchestraSound, chosen->exclusiveClass);

    region = chosen;
    note = midiNoteNumber;
    pitchWheelSemitones = wheelToSemitones (pitchWheelPosition);
    prepareGains (*chosen, velocity);
    envelope.start (*chosen, envelopeRate(), attackScale->load(), releaseScale->load());
    position = 0.0;
    updatePitchRatio();
}

void OrchestraVoice::prepareGains (const Region& chosen, float velocity) noexcept
{
    velocityGain = std::pow (std::clamp (velocity, 0.0f, 1.0f), velocityCurve);

    const double attenuationDb = -chosen.attenuation / 10.0;
    regionGain = attenuationDb > -100.0 ? (float) std::pow (10.0, attenuationDb / 20.0) : 0.0f;

    // Centre keeps both channels at full level; turning one way only lowers
    // the other side.
    const float p = std::clamp (chosen.pan / 50.0f, -1.0f, 1.0f);
    leftGain = p > 0.0f ? 1.0f - p : 1.0f;
    rightGain = p < 0.0f ? 1.0f + p : 1.0f;
}

void OrchestraVoice::stopOthersInExclusiveClass (const OrchestraSound& sound, int exclusiveClass) noexcept
{
    if (sound.synth == nullptr)
        return;

    for (int i = 0; i < sound.synth->getNumVoices(); ++i)
    {
        auto* other = dynamic_cast<OrchestraVoice*> (sound.synth->getVoice (i));

        if (other == nullptr || other == this || other->region == nullptr)
            continue;

        if (other->getCurrentlyPlayingSound() != nullptr && other->getCurrentlyPlayingNote() >= 0
            && other->region->exclusiveClass == exclusiveClass)
            other->stopImmediately();
    }
}

void OrchestraVoice::updatePitchRatio() noexcept
{
    if (region == nullptr)
        return;

    const auto& r = *region;
    const double semitones = pitchWheelSemitones
                             + (note - r.rootKey) * (double) r.keytrack / 100.0
                             + r.coarseTune
                             + r.fineTune / 100.0
                             + r.pitchCorrection / 100.0
                             + transpose->load();

    pitchRatio = std::exp2 (semitones / 12.0) * r.sampleRate / pitchRate();
}

void OrchestraVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff && region != nullptr)
    {
        if (! envelope.startRelease (envelopeRate()))
            stopImmediately();
        return;
    }

    stopImmediately();
}

void OrchestraVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchWheelSemitones = wheelToSemitones (newPitchWheelValue);
    updatePitchRatio();
}

void OrchestraVoice::controllerMoved (int, int) {}

void OrchestraVoice::stopImmediately() noexcept
{
    envelope.reset();
    region = nullptr;
    voiceBank.reset();
    clearCurrentNote();
}

void OrchestraVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (envelope.stage == EnvelopeStage::idle || region == nullptr || numSamples <= 0
        || output.getNumChannels() < 1)
        return;

    updatePitchRatio();
    envelope.setAttackScale (attackScale->load());

    const auto& r = *region;
    const int16_t* const samples = r.samples;
    const double length = r.length;
    const double loopStart = r.loopStart;
    const double loopEnd = r.loopEnd;
    const double loopLength = loopEnd - loopStart;
    // Rendering never enters the release stage (only a note-off does), so
    // whether the loop is in force is settled for the whole call.
    const bool hasLoop = (r.loopMode & 1) != 0 && r.loopStart < r.loopEnd;
    const bool leavesLoopOnRelease = r.loopMode == (uint8_t) LoopMode::untilRelease;
    const bool looping = hasLoop && ! (leavesLoopOnRelease && envelope.stage == EnvelopeStage::release);

    // A mono output gets the average of the two pan gains.
    const bool stereo = output.getNumChannels() > 1;
    float* const left = output.getWritePointer (0, startSample);
    float* const right = stereo ? output.getWritePointer (1, startSample) : nullptr;
    const float noteGain = velocityGain * regionGain / 32768.0f;
    const float leftNoteGain = stereo ? noteGain * leftGain : noteGain * (leftGain + rightGain) * 0.5f;
    const float rightNoteGain = noteGain * rightGain;

    double pos = position;
    const double step = pitchRatio;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! envelope.step())
        {
            stopImmediately();
            return;
        }

        if (looping && pos >= loopEnd)
            pos = loopLength > 0.0 ? loopStart + std::fmod (pos - loopStart, loopLength) : loopStart;

        if (pos >= length)
        {
            if (! looping)
            {
                stopImmediately();
                return;
            }
            pos = loopStart;
        }

        const auto frame = (int32_t) pos;
        float x = samples[frame];
        if (frame + 1 < r.length)
            x += ((float) samples[frame + 1] - x) * (float) (pos - frame);

        const float y = x * envelope.level;
        left[i] += y * leftNoteGain;
        if (right != nullptr)
            right[i] += y * rightNoteGain;

        pos += step;
    }

    position = pos;
}
} // namespace quenvar
