#pragma once

#include "ChannelState.h"
#include "FixedPosition.h"
#include "GainRamp.h"
#include "Interpolation.h"
#include "NoteHold.h"
#include "PortamentoGlide.h"
#include "VoiceEnvelope.h"
#include "banks/model/SF2File.h"
#include "banks/stream/StreamUse.h"
#include "voice/VoiceShaping.h"
#include "voice/sfz/SfzNoteShaping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace quenvar
{
// One voice of the pool: plays the one region its pool assigns it, resampled
// to the note's pitch, shaped by its envelope and panned, added into the
// output. Which regions a note plays, which keys and pedals hold it, and
// what happens to the other voices, is the pool's business; a voice never
// looks at its siblings. Everything it reads while sounding is owned by the
// bank reference it holds itself, so replacing the bank never frees data
// under it.
class OrchestraVoice
{
public:
    // The processor's live attack scale, release scale and transpose
    // (semitones). The attack scale and transpose are followed at every
    // block, the release scale is fixed at note-on. The interpolation is
    // how the voice reads between a recording's frames.
    OrchestraVoice (const std::atomic<float>* attackScale,
                    const std::atomic<float>* releaseScale,
                    const std::atomic<float>* transpose,
                    Interpolation interpolation = Interpolation::linear);

    // What the next startNote plays: a region, the region whose pitch it
    // follows (itself, or the right channel of its stereo pair), the bank
    // that owns both, and the serial number of the note it belongs to. A
    // startNote without an assignment leaves the voice silent and free. The
    // note's channel state, when given, sets its level, pan and pitch at
    // every block; without it the controllers stay at their power-on values.
    // An SFZ region's note start (level, delay, offset, envelope changes)
    // comes worked out by the pool.
    void assign (const Region& region,
                 const Region& pitchSource,
                 std::shared_ptr<SF2File> bank,
                 uint64_t noteSerial,
                 const ChannelState* channel = nullptr,
                 const SfzNoteStart& sfzStart = {}) noexcept;

    // Starts what the last assign set up as the note of a key pressed on
    // a channel, at a velocity (0..1): the key is down, the sostenuto pedal
    // does not hold it, the sustain pedal does when it is down. The wheel
    // position (0..16383) bends it while no channel state is followed.
    void startNote (int midiChannel, int midiNoteNumber, float velocity, bool sustainPedalDown, int pitchWheelPosition) noexcept;

    // The note just started glides onto its pitch from `cents` away over
    // `seconds` (portamento); nothing when either is 0.
    void glideFrom (double cents, double seconds) noexcept;

    // Ends the note: with tail-off its release starts (a one-shot plays
    // on to its end), without the voice is silent and free at once.
    void stopNote (bool allowTailOff) noexcept;

    // The channel's wheel moved (0..16383); a voice that follows its
    // channel's state reads the wheel there instead.
    void pitchWheelMoved (int newPitchWheelValue) noexcept;

    // Adds the voice's next samples into the output.
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    // The output rate; notes started afterwards play at it.
    void setCurrentPlaybackSampleRate (double newRate) noexcept { sampleRate = newRate; }
    double getSampleRate() const noexcept { return sampleRate; }

    // The note this voice sounds and what holds it. The pool moves the key
    // and the pedals; the voice lets go of the note when it falls silent.
    NoteHold& hold() noexcept { return held; }
    const NoteHold& hold() const noexcept { return held; }

    bool isVoiceActive() const noexcept { return held.isActive(); }

    // Between blocks only (the pool's lock); a sinc kernel's table is made
    // here, never on the audio thread.
    void setInterpolation (Interpolation interpolationToUse);
    int getCurrentlyPlayingNote() const noexcept { return held.note; }
    bool isPlayingButReleased() const noexcept { return held.isReleased(); }

    // Starts the release even of a one-shot region (a choke group's
    // normal end); a note-off leaves one-shots playing.
    void releaseEvenIfOneShot() noexcept;

    // The note-on velocity (0..1) of what the voice plays.
    float noteVelocity() const noexcept { return playing.velocity; }

    // Silences the voice at once, without release, and frees it.
    void stopImmediately() noexcept;

    // Takes over what another voice is playing and fades it out over the
    // given seconds; the other voice is free at once. Used for a voice the
    // pool takes for a new note, so the old sound ends without a click.
    void fadeOutFrom (OrchestraVoice& taken, double seconds) noexcept;

    // Whether the voice still adds sound (including a fade taken over).
    bool isSounding() const noexcept { return playing.envelope.stage != EnvelopeStage::idle; }

    // The region being played, or null while silent.
    const Region* currentRegion() const noexcept { return playing.region; }

    EnvelopeStage currentStage() const noexcept { return playing.envelope.stage; }
    float currentLevel() const noexcept { return playing.envelope.level; }

    // Offline (a render that may wait for the disk), a note on a streamed
    // recording reads the whole body before it starts, so it sounds exactly
    // as a recording held in memory; live, a note never waits and counts an
    // underrun where its frames are not read yet. Set between notes.
    void setOffline (bool shouldWaitForDisk) noexcept { offline = shouldWaitForDisk; }

    // How many times a note of this voice ran out of streamed frames: each
    // time it fell silent until the frames came, its place in the recording
    // moving on meanwhile.
    uint64_t underrunCount() const noexcept { return underruns.load (std::memory_order_relaxed); }

    // The note this voice belongs to: every voice one note-on started has
    // the same serial, and later notes have larger ones.
    uint64_t noteSerial() const noexcept { return playing.noteSerial; }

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
    void updatePitchRatio() noexcept;
    double octaveTuningCents (int key, const Region& pitchSource) const noexcept;
    void followChannel() noexcept;
    // Follows the channel if a message has reached it since the last time.
    void followChannelChanges() noexcept;
    void placePan (float pan) noexcept;
    float controllerGainTarget() const noexcept;
    // The step through the recording for the next control block of
    // `numSamples`: the note's pitch with the envelope's and LFOs' moves.
    double updateControl (int numSamples) noexcept;
    int countedRunLength (int wanted) const noexcept;
    // Reads the next `wanted` samples of the recording into `run`, silence
    // for what a streamed recording does not have yet; as SampleReader.
    int readRun (const Region& r, bool looping, double step, float* run, int wanted) noexcept;
    void fadeIn (float* run, int count) noexcept;
    // Samples read, shaped and mixed together: the longest run.
    static constexpr int runLength = 64;
    // Samples over which a note fades back in after an underrun.
    static constexpr int resumeFade = 32;
    bool mixRun (float* run, int count, VoiceShaping::VolumeRamp volume, float* left, float* right) noexcept;

    struct Assignment
    {
        const Region* region = nullptr;
        const Region* pitchSource = nullptr;
        std::shared_ptr<SF2File> bank;
        uint64_t noteSerial = 0;
        const ChannelState* channel = nullptr;
        SfzNoteStart sfzStart;
    };

    // Everything that sounds, kept together so another voice can take it
    // over whole.
    struct Playing
    {
        const Region* region = nullptr;
        const Region* pitchSource = nullptr;
        std::shared_ptr<SF2File> bank;
        // The streamed recording being read (after `bank`, which owns it,
        // so that it lets go first).
        StreamUse stream;
        // Waiting for streamed frames; once they come, the first samples
        // fade in over `resumeFade` samples.
        bool starved = false;
        int resumed = 0;
        uint64_t noteSerial = 0;
        const ChannelState* channel = nullptr;
        // The channel's change count when the voice last followed it.
        uint32_t channelChangesFollowed = 0;
        int note = 60;
        float velocity = 1.0f;
        // Frames into the recording, in the reader's fixed point: kept so
        // between runs, a control block's read starts without a conversion.
        fixedpoint::Fixed position = 0;
        double pitchRatio = 1.0;
        float pitchWheelSemitones = 0.0f;
        float velocityGain = 1.0f;
        float regionGain = 1.0f;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
        // The pan gains as heard: they follow leftGain and rightGain over a
        // few milliseconds, so a pan move does not jump.
        GainRamp leftPan, rightPan;
        // The region's own pan and its recording channel's, to which the
        // channel's pan controller is added.
        float regionPan = 0.0f;
        float channelPan = 0.0f;
        // Volume and expression, relative to their power-on values.
        GainRamp controllerGain;
        bool released = false; // a note-off started the release
        bool oneShot = false; // note-off leaves it playing to its end
        int32_t passesLeft = 0; // passes of a counted loop still to start, the current one included; 0 = not counted
        int64_t startDelaySamples = 0; // silent output samples before the region starts
        double extraCents = 0.0; // a random pitch drawn at note-on
        VoiceEnvelope envelope;
        VoiceShaping modulation;
        PortamentoGlide glide;
    };

    const std::atomic<float>* attackScale;
    const std::atomic<float>* releaseScale;
    const std::atomic<float>* transpose;
    Interpolation interpolation;

    bool offline = false;
    std::atomic<uint64_t> underruns { 0 };

    Assignment next;
    Playing playing;
    NoteHold held;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrchestraVoice)
};
} // namespace quenvar
