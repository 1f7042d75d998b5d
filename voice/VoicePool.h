#pragma once

#include "banks/OrchestraSound.h"
#include "ChannelStates.h"
#include "OrchestraVoice.h"
#include "RegionChoice.h"
#include "SfzConditions.h"
#include "SfzNoteShaping.h"
#include "SfzPlayState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenvar
{
// The synthesiser: owns the voices and every rule that involves more than
// one of them. A note-on starts one voice for every region of the selected
// instrument that answers it; the voices of one note share its life
// (note-off, pedals, all-notes-off, exclusive class, stealing). When the
// voices run out, whole notes are taken, oldest first, and fade out within
// a few milliseconds on voices kept aside for that, so polyphony counts only
// the voices that play notes. Nothing here allocates once constructed.
//
// The framework's Synthesiser still splits blocks at MIDI events and routes
// note-off, pitch wheel, controllers and pedals to the voices of a note; the
// pool replaces how a note-on finds its voices.
class VoicePool : public juce::Synthesiser
{
public:
    static constexpr int defaultPolyphony = 64;
    // How long a taken note fades out; an SFZ choke group's fast end
    // (off_mode=fast) and a polyphony limit take notes the same way.
    static constexpr double stealFadeSeconds = 0.002;

    // Makes `polyphony` voices following the processor's live attack scale,
    // release scale and transpose, and as many voices for fading out, all
    // reading their recordings with `interpolation`.
    VoicePool (const std::atomic<float>* attackScale,
               const std::atomic<float>* releaseScale,
               const std::atomic<float>* transpose,
               int polyphony = defaultPolyphony,
               Interpolation interpolation = Interpolation::linear);

    // The channel states the pool writes as each MIDI message arrives, at
    // its own sample, and its voices read. Without them (a pool driven
    // directly) voices keep the fixed power-on controller values.
    void followChannels (ChannelStates& states) noexcept;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void handleMidiEvent (const juce::MidiMessage& message) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Every voice stops at once, fading ones included: the bank they play is
    // about to be replaced.
    void stopAllVoicesAtOnce();

    // Voices that play a note (fades of taken notes not counted).
    int activeVoiceCount() const;

    // Voices still fading out a taken note.
    int fadingVoiceCount() const;

protected:
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

private:
    OrchestraVoice* orchestraVoice (int index) const;
    OrchestraSound* soundFor (int midiChannel, int midiNoteNumber) const;
    struct NoteStart
    {
        OrchestraSound* sound;
        const std::shared_ptr<SF2File>& bank;
        int channel;
        int note;
        float velocity; // 0..1
        bool releaseTrigger;
    };
    void startLayers (NoteLayers& layers, const NoteStart& start);
    SfzNoteStart sfzNoteStart (const NoteLayers& layers, int index, const NoteStart& start, SfzNoteDraws* draws);
    void triggerReleaseRegions (int midiChannel, int midiNoteNumber, SfzNoteMoment::Kind kind, bool sustained);
    void chokeGroups (const NoteLayers& layers);
    void limitSfzPolyphony (NoteLayers& layers, int note, float velocity);
    int notesOfGroup (int64_t group, int key, float belowVelocity, uint64_t* oldest) const;
    void releaseSameNote (int midiChannel, int midiNoteNumber);
    bool isSustainPedalDown (int midiChannel) const;
    void cutExclusiveClasses (const NoteLayers& layers);
    void stopNoteAtOnce (uint64_t noteSerial);
    void makeRoomFor (int voicesNeeded);
    uint64_t noteToTake() const;
    void takeNote (uint64_t noteSerial);
    OrchestraVoice& fadeVoiceFor();
    OrchestraVoice* freeVoice() const;
    int freeVoiceCount() const;
    int countActiveVoices() const;

    std::vector<std::unique_ptr<OrchestraVoice>> fadingVoices;
    ChannelStates* channelStates = nullptr;
    uint64_t lastNoteSerial = 0;
    SfzPlayState sfzState;
    // The framework keeps its own copy private.
    std::array<bool, 16> sustainDown {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicePool)
};
} // namespace quenvar
