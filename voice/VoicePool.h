#pragma once

#include "voice/MidiChannels.h"
#include "OrchestraVoice.h"
#include "PartMixer.h"
#include "PartPrograms.h"
#include "PortamentoKeys.h"
#include "RegionChoice.h"
#include "voice/sfz/SfzConditions.h"
#include "voice/sfz/SfzNoteShaping.h"
#include "voice/sfz/SfzPlayState.h"
#include "banks/model/SF2File.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenvar
{
// Owns the voices, the notes and the pedals: every rule that involves more
// than one voice. It plays the selected instrument of one bank. A block is
// cut at its MIDI messages (splitBlockAtMidi), so each message acts at its
// own sample. A note-on starts one voice for every region of the selected
// instrument that answers it; the voices of one note share its life
// (note-off, pedals, all-notes-off, exclusive class, stealing). When the
// voices run out, whole notes are taken, oldest first, and fade out within
// a few milliseconds on voices kept aside for that, so polyphony counts only
// the voices that play notes. Nothing here allocates once constructed.
//
// Everything the audio thread touches is guarded by one lock, held for a
// whole block; the bank and the selection are set under it too.
class VoicePool
{
public:
    static constexpr int defaultPolyphony = 64;
    // How long a taken note fades out; an SFZ choke group's fast end
    // (off_mode=fast) and a polyphony limit take notes the same way.
    static constexpr double stealFadeSeconds = 0.002;

    // Makes `polyphony` voices following the live attack scale, release
    // scale and transpose, and as many voices for fading out, all reading
    // their recordings with `interpolation`.
    VoicePool (const std::atomic<float>* attackScale,
               const std::atomic<float>* releaseScale,
               const std::atomic<float>* transpose,
               int polyphony = defaultPolyphony,
               Interpolation interpolation = Interpolation::linear);

    // The channel states the pool writes as each MIDI message arrives, at
    // its own sample, and its voices read. Without them (a pool driven
    // directly) voices keep the fixed power-on controller values.
    void followChannels (MidiChannels& states) noexcept;

    // The bank notes play from (null: notes are silent) and the selected
    // instrument's position in its list. Voices already sounding keep
    // playing the bank they started with, which they hold themselves; the
    // caller stops them first when the old bank must go with the call (so
    // that the audio thread never frees a bank). Not on the audio thread.
    void setBank (std::shared_ptr<SF2File> bank, int presetIndex);

    // Later notes play the instrument at this position (nothing when the
    // bank has none there). Any thread.
    void selectPreset (int presetIndex) noexcept;

    // Parts mode: each MIDI channel plays its own instrument (PartPrograms),
    // chosen by the channel's own bank select and program change, which the
    // pool follows at their samples; the voices are shared fairly between
    // the parts, an exclusive class cuts notes of its own part only, the
    // system resets of GM, GM2, GS and XG reset every part, and the parts
    // render through the PartMixer. Off (the default), one instrument plays
    // every channel, the selection. Not on the audio thread; notes sounding
    // keep their instrument.
    void setPartsMode (bool on);
    bool isPartsMode() const noexcept { return partsMode.load(); }

    // The instrument of a part (channel 1..16), as a list position. Any
    // thread.
    int partPreset (int channel) const noexcept { return partPrograms.preset (channel); }
    void selectPartPreset (int channel, int presetIndex) noexcept { partPrograms.select (channel, presetIndex); }

    // Every part back to its power-on program for the current bank. Not on
    // the audio thread.
    void resetPartPrograms();

    // Whether a program change (or a reset) changed a part's instrument
    // since the last call.
    bool takePartSelectionChange() noexcept { return partSelectionChanged.exchange (false); }

    PartMixer& getPartMixer() noexcept { return partMixer; }
    const PartMixer& getPartMixer() const noexcept { return partMixer; }

    // A copy of the bank pointer, valid for as long as it is held.
    std::shared_ptr<SF2File> currentBank() const;
    int selectedPreset() const noexcept { return selection.load(); }

    // The output rate. A change stops every note at once.
    void setCurrentPlaybackSampleRate (double newRate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Adds numSamples from startSample into the output, handling the
    // block's MIDI at its sample positions.
    void renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept;

    // One MIDI message, as if it arrived now: the channel's state follows
    // it first, then the notes and pedals do. Polyphonic aftertouch,
    // channel pressure and the soft pedal are kept in the channel state,
    // where the voices read them; program changes are the instrument's.
    void handleMidiEvent (const juce::MidiMessage& message) noexcept;

    // A system exclusive message, F0 to F7: parts mode answers the system
    // resets and GS's rhythm part message; one instrument ignores them all.
    void handleSystemExclusive (const uint8_t* data, int numBytes) noexcept;

    // A key goes down at a velocity of 0..1 (finer than MIDI's steps when a
    // host sends note expressions). A note still ringing on the key is
    // released first.
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) noexcept;

    // A key goes up: its voices end unless a pedal holds them; SFZ release
    // triggers answer it.
    void noteOff (int midiChannel, int midiNoteNumber, bool allowTailOff) noexcept;

    // Every note of a channel (all of them for a channel of 0 or below)
    // ends, with its release or at once; no sustain pedal holds the notes
    // started afterwards until it is pressed again.
    void allNotesOff (int midiChannel, bool allowTailOff) noexcept;

    // The wheel (0..16383) of a channel (all of them for 0 or below).
    void handlePitchWheel (int midiChannel, int wheelValue) noexcept;

    // Controllers that move notes: the sustain (64) and sostenuto (66)
    // pedals, and reset all controllers (121), which lifts them.
    void handleController (int midiChannel, int controllerNumber, int controllerValue) noexcept;

    // While down, the sustain pedal holds every note whose key goes up; the
    // notes started while it is down too. Lifting it ends those whose key
    // is up and that the sostenuto pedal does not hold.
    void handleSustainPedal (int midiChannel, bool isDown) noexcept;

    // Pressed, the sostenuto pedal holds the notes whose keys are down on
    // the channel at that moment, and no others: not a note started later,
    // even when a pedal that reports every position says "down" again, and
    // not one that only the sustain pedal or its release keeps sounding.
    // Lifting it lets go of them: those whose key is up and that the sustain
    // pedal does not hold take their release; a key still down sounds on.
    void handleSostenutoPedal (int midiChannel, bool isDown) noexcept;

    // Every voice stops at once, fading ones included: the bank they play is
    // about to be replaced.
    void stopAllVoicesAtOnce();

    // How every voice, sounding or not, reads its recording from the next
    // block on. Not on the audio thread: it waits for a block to end.
    void setInterpolation (Interpolation interpolation);

    // Voices that play a note (fades of taken notes not counted).
    int activeVoiceCount() const;

    // Voices still fading out a taken note.
    int fadingVoiceCount() const;

    // Offline, notes on streamed recordings wait for their frames (see
    // OrchestraVoice::setOffline). Any thread.
    void setOffline (bool shouldWaitForDisk) noexcept { offline.store (shouldWaitForDisk, std::memory_order_relaxed); }

    // Underruns of every voice since it was made: how often a live note
    // ran out of streamed frames.
    uint64_t underrunCount() const noexcept;

    // The voices that play notes, for looking at what sounds.
    int getNumVoices() const noexcept { return (int) voices.size(); }
    const OrchestraVoice* getVoice (int index) const noexcept;

private:
    struct NoteStart
    {
        const std::shared_ptr<SF2File>& bank;
        int channel;
        int note;
        float velocity; // 0..1
        bool releaseTrigger;
        int glideFromKey = PortamentoKeys::noKey;
    };

    // A channel's sustain pedal.
    struct SustainPedal
    {
        // As last moved: release-trigger regions wait for it to lift.
        bool down = false;
        // Whether it holds notes that start now. All-notes-off lets go of
        // that until the pedal is pressed again (the pool has always
        // worked so).
        bool holdsNewNotes = false;
    };

    static size_t channelIndex (int midiChannel) noexcept;

    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
    void startVoice (OrchestraVoice& voice, int midiChannel, int midiNoteNumber, float velocity) noexcept;
    static void startGlide (OrchestraVoice& voice, const Region& pitchSource, const NoteStart& start, const ChannelState& channel) noexcept;
    void startLayers (NoteLayers& layers, const NoteStart& start);
    SfzNoteStart sfzNoteStart (const NoteLayers& layers, int index, const NoteStart& start, SfzNoteDraws* draws);
    void triggerReleaseRegions (int midiChannel, int midiNoteNumber, SfzNoteMoment::Kind kind, bool sustained);
    void chokeGroups (const NoteLayers& layers);
    void limitSfzPolyphony (NoteLayers& layers, int note, float velocity);
    int notesOfGroup (int64_t group, int key, float belowVelocity, uint64_t* oldest) const;
    void releaseSameNote (int midiChannel, int midiNoteNumber);
    void cutExclusiveClasses (const NoteLayers& layers, int midiChannel);
    void stopNoteAtOnce (uint64_t noteSerial);
    void makeRoomFor (int voicesNeeded);
    uint64_t noteToTake() const;
    void takeNote (uint64_t noteSerial);
    OrchestraVoice& fadeVoiceFor();
    void fadeOutOnItsPart (OrchestraVoice& taken);
    OrchestraVoice* freeVoice() const;
    int freeVoiceCount() const;
    int countActiveVoices() const;

    int presetFor (int midiChannel) const noexcept;
    void renderParts (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
    void handlePartMessage (const juce::MidiMessage& message) noexcept;
    void resetAllParts() noexcept;
    uint64_t noteToTakeFairly() const;

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<OrchestraVoice>> voices;
    std::vector<std::unique_ptr<OrchestraVoice>> fadingVoices;
    MidiChannels* channelStates = nullptr;

    // Written under the lock (and atomically, for readers without it).
    std::shared_ptr<SF2File> bank;
    std::atomic<int> selection { 0 };

    // 0 until the first rate is set.
    double sampleRate = 0.0;
    uint64_t lastNoteSerial = 0;
    SfzPlayState sfzState;
    PortamentoKeys portamento;
    std::array<SustainPedal, 16> sustainPedals {};
    std::array<bool, 16> sostenutoDown {};
    std::array<int, 16> lastPitchWheelValues;

    std::atomic<bool> partsMode { false };
    std::atomic<bool> offline { false };
    std::atomic<bool> partSelectionChanged { false };
    PartPrograms partPrograms;
    PartMixer partMixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicePool)
};
} // namespace quenvar
