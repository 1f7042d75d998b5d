#pragma once

#include "../banks/OrchestraSound.h"
#include "../banks/SF2File.h"
#include "VoiceEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace quenvar
{
// One synthesiser voice: plays one region of the selected instrument,
// resampled to the note's pitch, shaped by its envelope and panned, added
// into the output. Everything it reads while sounding is owned by the bank
// reference it holds itself, so replacing the bank never frees data under it.
class OrchestraVoice : public juce::SynthesiserVoice
{
public:
    // The processor's live attack scale, release scale and transpose
    // (semitones). The attack scale and transpose are followed at every
    // block, the release scale is fixed at note-on.
    OrchestraVoice (const std::atomic<float>* attackScale,
                    const std::atomic<float>* releaseScale,
                    const std::atomic<float>* transpose);

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    // Silences the voice at once, without release, and frees it.
    void stopImmediately() noexcept;

    // The region being played, or null while silent.
    const Region* currentRegion() const noexcept { return region; }

    EnvelopeStage currentStage() const noexcept { return envelope.stage; }

private:
    // The pitch-bend range, in semitones each way.
    static constexpr float pitchBendRange = 2.0f;
    // The exponent of the curve from note velocity to gain.
    static constexpr float velocityCurve = 1.4f;

    static float wheelToSemitones (int pitchWheelPosition) noexcept;

    // The output rate the voice renders at (at least 1), and the rate the
    // pitch divides by (44100 until the voice learns the real one).
    double envelopeRate() const noexcept;
    double pitchRate() const noexcept;

    void prepareGains (const Region& chosen, float velocity) noexcept;
    void stopOthersInExclusiveClass (const OrchestraSound& sound, int exclusiveClass) noexcept;
    void updatePitchRatio() noexcept;

    const std::atomic<float>* attackScale;
    const std::atomic<float>* releaseScale;
    const std::atomic<float>* transpose;

    const Region* region = nullptr;
    std::shared_ptr<SF2File> voiceBank;
    int note = 60;
    double position = 0.0;
    double pitchRatio = 1.0;
    float pitchWheelSemitones = 0.0f;
    float velocityGain = 1.0f;
    float regionGain = 1.0f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    VoiceEnvelope envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrchestraVoice)
};
} // namespace quenvar
