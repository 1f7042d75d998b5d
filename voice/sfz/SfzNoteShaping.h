#pragma once

#include "banks/model/Region.h"
#include "voice/ChannelState.h"
#include "voice/sfz/SfzPlayState.h"
#include "voice/VoiceEnvelope.h"

#include <cstdint>

namespace quenvar
{
// What an SFZ region's opcodes make of one note as it starts; a voice given
// the defaults plays the region as it would without them.
struct SfzNoteStart
{
    // Replaces the player's own velocity curve when at or above 0
    // (amp_veltrack, amp_velcurve_N).
    float velocityGain = -1.0f;
    // Crossfades, key tracking, random level, release-trigger decay.
    float gain = 1.0f;
    double cents = 0.0; // pitch_random
    int64_t startFrame = 0; // offset_random, frames into the region's window
    int64_t delaySamples = 0; // delay, delay_random: output samples before the region starts
    EnvelopeChange envelope; // ampeg_start, ampeg_vel2*, ampeg_*ccN
    bool oneShot = false; // plays to its end; note-off does not release it
    // Times the region's loop is played through before the recording ends
    // (count); 0 when the loop mode alone decides.
    int32_t passes = 0;
};

// The random numbers (each 0..1) one note draws. The two sides of a stereo
// recording share them, so they stay in tune and in step.
struct SfzNoteDraws
{
    float level = 0.0f, pitch = 0.5f, offset = 0.0f, delay = 0.0f;

    static SfzNoteDraws draw (SfzPlayState& state) noexcept;
};

// The note a region starts for.
struct SfzNoteInput
{
    int key = 60;
    int velocity = 127; // 0..127
    const ChannelState* channel = nullptr; // null: controllers at their power-on values
    double secondsHeld = 0.0; // for a release trigger, how long its key was held
    bool releaseTrigger = false;
    double sampleRate = 48000.0;
};

// Works out the note's start from the region, the note and its random
// draws. Allocates nothing.
SfzNoteStart shapeSfzNote (const Region& region, const SfzNoteInput& note, const SfzNoteDraws& draws) noexcept;

// Gain at a velocity from amp_veltrack and amp_velcurve_N: the curve's
// points joined by straight lines, from (0, 0) to (127, 1) where the file
// gives no end point, or (velocity / 127)^2 without points; the veltrack
// then moves it toward 1 (0 %) or turns it over (below 0 %).
float sfzVelocityGain (const SfzRegionExtras& extras, int velocity) noexcept;

// The gain of a crossfade at a position (velocity or key), in and out.
float sfzCrossfadeGain (const SfzFade& fadeIn, const SfzFade& fadeOut, SfzCrossfadeCurve curve, int position) noexcept;
} // namespace quenvar
