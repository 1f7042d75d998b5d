#pragma once

#include "banks/model/Region.h"
#include "Lfo.h"
#include "ModEnvelope.h"
#include "VoiceFilter.h"
#include "voice/NoteModulators.h"

namespace quenvar
{
class ChannelState;

// A voice's synthesis beyond sample, pitch and level: the modulation
// envelope, the two LFOs, the modulators and the filter, with what they do
// to pitch, cutoff and volume. The voice asks it once per rendered block to
// follow the channel, and once per control block (while something moves
// within the note) for the pitch factor; it then shapes each run of samples.
// A region that uses none of it costs a few comparisons per block.
class VoiceShaping
{
public:
    // Samples per control block while something moves: envelopes, LFOs and
    // filter coefficients step at this rate. 64 (FluidSynth's own block, so
    // a bank's sweeps step as there): the work per block, and the reading
    // and mixing set up per run, are spread over twice the samples of 32.
    static constexpr int controlBlock = 64;

    // Starts a note of `key` at `velocity` (0..127): the key and velocity the
    // region plays with, after its fixed key and velocity.
    void start (const Region& region, int key, int velocity, const ChannelState* channel, double sampleRate) noexcept;

    // The note's release: the modulation envelope enters its release stage.
    void release() noexcept;

    // Follows the channel's controllers, once per rendered block.
    void followChannel (const ChannelState* channel) noexcept;

    // What the modulators add that changes only with the channel: pitch in
    // cents, a gain, and a pan offset (-50..+50 units).
    float pitchOffsetCents() const noexcept { return modulators.offset (ModulationTarget::pitchCents); }
    float gain() const noexcept { return attenuationGain; }
    float panOffset() const noexcept { return modulators.offset (ModulationTarget::pan); }

    // Whether the bank's own modulators play the pitch wheel or the pan
    // controller in the place of the voice's controller path.
    bool replacesWheel() const noexcept { return modulators.replacesWheel(); }
    bool replacesPanController() const noexcept { return modulators.replacesPanController(); }

    // Whether pitch, cutoff or volume move within the note, so the voice
    // renders in control blocks.
    bool isMoving() const noexcept { return pitchMoves || filterMoves || volumeMoves; }

    // Advances envelope and LFOs over the next control block, sets the
    // filter and the volume ramp for it, and returns the pitch factor.
    // Ahead: the block before it is still to be filtered, so the filter
    // keeps its response until startNextBlock (the volume ramp is the new
    // block's at once).
    double nextControlBlock (int numSamples, bool ahead = false) noexcept;

    // The filter takes the response worked out ahead.
    void startNextBlock() noexcept { filter.startNextBlock(); }

    // Advances envelope and LFOs without moving anything (a block rendered
    // while nothing depends on them).
    void skip (int numSamples) noexcept;

    // Filters a run in place.
    void filterRun (float* samples, int numSamples) noexcept { filter.process (samples, numSamples); }

    // The modulation LFO's gain over the current control block: sample i
    // of its n is at from + (to - from) * (i + 1) / n. The voice folds it
    // into its other gains, so the block is multiplied once.
    struct VolumeRamp
    {
        float from, to;
        bool isFlat() const noexcept { return from == to; }
    };
    VolumeRamp volumeRamp() const noexcept { return { volumeFrom, volumeTo }; }

private:
    void updateFilter (float cutoffCents, bool ahead = false) noexcept;
    float nextEnvelope (int numSamples) noexcept;

    const RegionSynthesis* synthesis = nullptr;
    NoteModulators modulators;
    ModEnvelope modEnvelope;
    Lfo modLfo, vibLfo;
    VoiceFilter filter;
    double sampleRate = 44100.0;
    int key = 60, velocity = 127;

    // Depths after the modulators, in cents or centibels at full swing.
    float modEnvToPitch = 0.0f, modLfoToPitch = 0.0f, vibLfoToPitch = 0.0f;
    float modEnvToCutoff = 0.0f, modLfoToCutoff = 0.0f, modLfoToVolume = 0.0f;
    float cutoffCents = VoiceFilter::openCents, resonanceCb = 0.0f;
    float attenuationGain = 1.0f;
    bool pitchMoves = false, filterMoves = false, volumeMoves = false;
    // Whether anything follows the modulation LFO.
    bool modLfoHeard = false;
    // Once the filter runs it keeps running for the note: switching it off
    // and on again would click.
    bool filterRunning = false;
    float filterSetCents = -1.0e9f, filterSetResonance = -1.0f;

    // The modulation LFO's gain at the start and end of the current block.
    float volumeFrom = 1.0f, volumeTo = 1.0f;
};
} // namespace quenvar
