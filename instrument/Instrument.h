#pragma once

#include "LiveParameters.h"
#include "OutputLimiter.h"
#include "ReverbStage.h"
#include "banks/model/SF2File.h"
#include "voice/MidiChannels.h"
#include "voice/VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace quenvar
{
// What plays: one bank and the instrument selected in it, the voice pool,
// the sixteen channels' controller states, the room, the output gain and
// the limiter after it.
// A plug-in drives one for its host; an offline renderer drives one
// directly. It never reads the disk on its own, except to build an SFZ
// instrument when asked to.
//
// Locks: setBank runs while the caller keeps the audio thread out (a
// plug-in's suspended processing), then takes the bank lock, then the
// pool's. The audio thread takes the bank lock for a program change, and
// the pool's lock for a block.
class Instrument
{
public:
    // How long the output may go on sounding after the last note, seconds.
    static constexpr double tailLengthSeconds = 30.0;

    // `polyphony` voices reading their recordings with `interpolation`,
    // following the parameters at `parameters` (which must outlive it).
    explicit Instrument (const LiveParameters& parameters,
                         int polyphony = VoicePool::defaultPolyphony,
                         Interpolation interpolation = Interpolation::linear);

    // Blocks may be up to `maximumBlockSize` long for parts mode's reverb
    // send (longer ones send only that much).
    void prepare (double sampleRate, int maximumBlockSize = defaultMaximumBlockSize);
    static constexpr int defaultMaximumBlockSize = 4096;

    // Plays `bank` from now on; every voice stops at once first. The
    // selection keeps its position, clamped into the new list; a bank other
    // than the one playing (another path) selects the instrument named
    // `defaultInstrumentName` (its folder's map), when it has one.
    void setBank (std::shared_ptr<SF2File> bank, const juce::String& defaultInstrumentName);

    // The bank playing, or null; the copy keeps it alive while it is held.
    std::shared_ptr<SF2File> getBank() const;

    // The selected instrument's position in the bank's list.
    int getSelectedPreset() const noexcept;

    // Selects an instrument by list position, clamped into the list;
    // nothing while no bank is set. Any thread but the audio thread.
    void selectPreset (int index);

    // The MIDI program-change rule: the first instrument with this program
    // and bank number, else the program number taken as a list position;
    // nothing when neither exists. True when it selected one.
    bool selectMidiProgram (int program, int bank) noexcept;

    // Builds the selected instrument's regions, if it is an SFZ instrument
    // not built yet (decoding its sample files): notes play it from then on.
    // True when this call built it. Never on the audio thread.
    bool buildSelectedInstrument();

    // Renders one block into `buffer` (replacing what it holds) from the
    // block's MIDI: bank selects and program changes first, so a note
    // earlier in the block already plays the instrument they select, then
    // the notes, the room, the gain and the limiter. In parts mode each part's program
    // changes act at their own sample instead. True when a program change
    // selected an instrument (a part's, in parts mode). Allocates nothing.
    bool process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    // Parts mode (see VoicePool::setPartsMode): each MIDI channel 1..16
    // plays its own instrument, and each part's controller 91 sends it to
    // the room. Off by default: one instrument plays every channel. Turning
    // it on puts every part at its power-on program. Not on the audio thread.
    void setPartsMode (bool on);
    bool isPartsMode() const noexcept;

    // A part's instrument, as a list position; choosing one is what the
    // window does (clamped into the list; nothing while no bank is set).
    // Any thread but the audio thread.
    int getPartPreset (int channel) const noexcept;
    void selectPartPreset (int channel, int index);

    // The window's mute, solo and level meter of a part (PartMixer).
    void setPartMuted (int channel, bool muted) noexcept;
    bool isPartMuted (int channel) const noexcept;
    void setPartSolo (int channel, bool solo) noexcept;
    bool isPartSolo (int channel) const noexcept;
    float takePartPeak (int channel) noexcept;

    // Builds every part's SFZ instrument not built yet (in parts mode; else
    // the selected one), as buildSelectedInstrument does. True when it
    // built any. Never on the audio thread.
    bool buildPartInstruments();


    // Whether the output goes through the limiter (it does from the start).
    // Any thread: the next block follows; the limiter starts empty each time
    // it is turned on.
    void setLimiterOn (bool on) noexcept { limiterOn.store (on); }
    bool isLimiterOn() const noexcept { return limiterOn.load(); }

    // How many samples late the output comes: the limiter's look-ahead while
    // it is on (acting or not), else 0. Known once prepared.
    int getLatencySamples() const noexcept { return isLimiterOn() ? limiter.getLatencySamples() : 0; }

    // How many output samples since prepare the limiter turned down.
    int64_t getSamplesLimited() const noexcept { return limiter.getSamplesTouched(); }

    // The largest magnitude of the last block before the limiter, while it
    // is on: what the output's own magnitude would have been without it.
    float getPeakBeforeLimiter() const noexcept { return limiter.getLastInputPeak(); }

    VoicePool& getVoicePool() noexcept { return pool; }
    const VoicePool& getVoicePool() const noexcept { return pool; }

    // Every channel's controllers, wheel and pressure as the notes last saw
    // them.
    const MidiChannels& getChannelStates() const noexcept { return channelStates; }

private:
    bool scanProgramChanges (const juce::MidiBuffer& midi) noexcept;
    void limit (juce::AudioBuffer<float>& buffer) noexcept;
    bool buildInstrument (int index);
    void addRoom (juce::AudioBuffer<float>& buffer) noexcept;

    const LiveParameters parameters;
    // Written by the pool as each MIDI message arrives; read by the voices.
    MidiChannels channelStates;
    VoicePool pool;
    ReverbStage reverb;
    OutputLimiter limiter;
    std::atomic<bool> limiterOn { true };
    // Audio thread only: whether the last block went through the limiter.
    bool limiterRunning = false;

    // Held while the bank or the selection is written, and while a program
    // change reads the bank's list.
    juce::CriticalSection bankLock;

    // The pool's bank as a plain pointer, written and read only under
    // bankLock: a MIDI program change on the audio thread reads it without
    // std::atomic_load, whose shared_ptr form takes a hidden mutex of the
    // C++ library.
    const SF2File* programChangeBank = nullptr;

    // Bank select (controllers 0 and 32), shared by every channel.
    std::atomic<int> midiBank { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Instrument)
};
} // namespace quenvar
