#pragma once

#include "support/SyntheticBank.h"
#include "voice/VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace quenvar::test
{
// The voice pool with a few voices playing one bank's first instrument at 48 kHz, the knobs the
// voices follow, and MIDI queued at sample positions of the next rendering.
class VoiceRig
{
public:
    static constexpr double sampleRate = 48000.0;

    explicit VoiceRig (std::shared_ptr<SF2File> bank, int numVoices = 8);

    void noteOn (int note, float velocity = 1.0f, int at = 0);
    // A note-on with a velocity finer than MIDI's 127 steps (as hosts with
    // note expressions send), started before the next rendering.
    void noteOnWithFineVelocity (int note, float velocity);
    void noteOff (int note, int at = 0);
    void pitchWheel (int value, int at = 0);
    void controller (int number, int value, int at = 0);

    // Renders the next numSamples in 512-sample blocks with the queued MIDI.
    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2);

    int activeVoices() const;

    std::atomic<float> attackScale { 1.0f };
    std::atomic<float> releaseScale { 1.0f };
    std::atomic<float> transpose { 0.0f };
    VoicePool synth;

private:
    juce::MidiBuffer pending;
};

// The left channel in 16-bit frame units: exactly the values read from the
// table while a note at full velocity, centred and without attenuation,
// sounds at full envelope level.
std::vector<float> framesHeard (const juce::AudioBuffer<float>& sound);

// A region over keys loKey..hiKey, its root at loKey, looping the first
// `frames` frames of its table.
Region loopingRegion (int loKey, int hiKey, int frames);

// A bank of one looped sine region over the whole keyboard, changed by
// `tweak`: a 100-frame period recorded at 44.1 kHz (sineBankHz at its root
// key, 60), at half of full scale.
constexpr double sineBankHz = 441.0;
std::shared_ptr<SF2File> sineBank (const std::function<void (Region&)>& tweak);

// Samples in a number of seconds at the rig's rate.
constexpr int samplesIn (double seconds)
{
    return (int) (seconds * VoiceRig::sampleRate + 0.5);
}
} // namespace quenvar::test
