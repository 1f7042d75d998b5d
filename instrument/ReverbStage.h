#pragma once

#include "RoomReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenvar
{
// The instrument's room: JUCE's reverb at the processor's fixed settings,
// left out where it could add nothing audible. With the mix at 0 the output
// is the dry path alone, bit for bit; once the input has been silent and the
// tail has stayed below -100 dB for a tenth of a second, the room is emptied and not
// computed until sound arrives again. A room left out restarts empty: what
// was played while the mix stood at 0 leaves no tail once it is raised.
class ReverbStage
{
public:
    void prepare (double sampleRate);

    // Adds the room to a stereo block in place.
    void process (float* left, float* right, int numSamples, float roomSize, float mix) noexcept;

    // Parts mode's room: the dry block at the level `process` gives it, plus
    // the room of the send bus (every part at its own send), wet only. The
    // send bus is used up. With the mix at 0 there is no room at all.
    void addRoomOfSend (float* left, float* right, float* sendLeft, float* sendRight, int numSamples, float roomSize, float mix) noexcept;

    // Whether the last block left the room out.
    bool isResting() const noexcept { return resting; }

    // The reverb's settings at a room size and mix.
    static juce::Reverb::Parameters settingsFor (float roomSize, float mix) noexcept;

private:
    void rest() noexcept;
    void follow (const juce::Reverb::Parameters& wanted) noexcept;
    void followTail (const float* left, const float* right, int numSamples, bool silentInput) noexcept;

    RoomReverb reverb;
    juce::Reverb::Parameters settings;

    // The reverb glides to new settings over 10 ms; it may be left out only
    // once it has settled.
    int samplesToSettle = 0;
    int settledFor = 0;

    // The first block after `prepare` starts at its settings: a glide from
    // the reverb's own defaults would fade in whatever opens the playback.
    bool starting = true;

    // How long the input has been silent and the tail inaudible.
    int samplesToFallQuiet = 0;
    int quietFor = 0;
    bool resting = false;
};
} // namespace quenvar
