#pragma once

#include "banks/model/Modulator.h"

#include <cstdint>

namespace quenvar
{
// A delay-attack-hold-decay-sustain-release envelope in the model's units:
// stage times in seconds, hold and decay scaled by key number as
// 2^(keyScale * (60 - key) / 1200), sustain and start as levels 0..1.
struct EnvelopeShape
{
    // The level held through the delay and from which the attack rises;
    // SoundFont envelopes always start from 0.
    float startLevel = 0.0f;
    float delay = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float sustainLevel = 1.0f;
    float release = 0.0f;
    float keynumToHold = 0.0f; // timecents per key
    float keynumToDecay = 0.0f; // timecents per key

    // A stage time scaled for `key`, per the key scaling above.
    static float keyScaled (float seconds, float timecentsPerKey, int key);
};

// A low-frequency oscillator: silent for `delay` seconds, then a triangle at
// `frequency` hertz.
struct LfoShape
{
    float delay = 0.0f;
    float frequency = 8.176f;
};

// The modulators of one region: a run of the bank's own modulator memory,
// which lives as long as the bank. Already resolved: the standard's default
// modulators (except velocity to attenuation and to filter cutoff; see
// defaultModulators()), overridden by the instrument's own, then the
// preset's added.
struct ModulatorRun
{
    const Modulator* first = nullptr;
    uint16_t count = 0;

    const Modulator* begin() const { return first; }
    const Modulator* end() const { return first + count; }
};

// Where a region's modulators sit in the file's modulator tables, kept only
// until the reader resolves them into the bank's memory: [first, end) of the
// instrument zone, the instrument's global zone, the preset zone and the
// preset's global zone.
struct ModulatorSourceRanges
{
    uint16_t zone[2] = {}, instrumentGlobal[2] = {}, presetZone[2] = {}, presetGlobal[2] = {};
};

// What a region adds to the sample, pitch and volume model: filter,
// modulation envelope, LFOs, key scaling, fixed key/velocity and modulators.
// Values are already summed over the zone levels and clamped to the ranges
// the SoundFont standard gives; a region that sets none of them has these
// defaults, which change nothing.
struct RegionSynthesis
{
    // The filter's response. SoundFont zones always use the resonant
    // two-pole low-pass; SFZ regions choose.
    enum class FilterResponse : uint8_t
    {
        lowpass2Pole,
        lowpass1Pole,
        highpass2Pole,
        highpass1Pole,
        bandpass2Pole,
        bandreject2Pole,
    };

    // Filter: cutoff in absolute cents (8.176 Hz * 2^(cents/1200)),
    // resonance in centibels.
    FilterResponse filterResponse = FilterResponse::lowpass2Pole;
    float filterCutoffCents = 13500.0f;
    float filterResonanceCb = 0.0f;
    // Cutoff tracking: cents per key away from filterKeyCentre, and cents
    // at velocity 127 (in proportion below it).
    float filterKeytrackCents = 0.0f;
    uint8_t filterKeyCentre = 60;
    float filterVeltrackCents = 0.0f;

    EnvelopeShape modEnvelope;
    float modEnvToPitch = 0.0f; // cents at full envelope
    float modEnvToFilterFc = 0.0f; // cents at full envelope

    // Key scaling of the volume envelope's hold and decay (timecents per key).
    float keynumToVolEnvHold = 0.0f;
    float keynumToVolEnvDecay = 0.0f;

    LfoShape modLfo;
    float modLfoToPitch = 0.0f; // cents at full swing
    float modLfoToFilterFc = 0.0f; // cents at full swing
    float modLfoToVolume = 0.0f; // centibels at full swing

    LfoShape vibLfo;
    float vibLfoToPitch = 0.0f; // cents at full swing

    // Key and velocity the region plays with whatever the note says, or -1.
    int8_t fixedKey = -1;
    int8_t fixedVelocity = -1;

    ModulatorRun modulators;
    ModulatorSourceRanges modulatorSources;

    // 24-bit samples: the low byte of every frame of the region's window, in
    // the bank's memory beside the 16-bit frames; null for 16-bit samples.
    const uint8_t* lowBytes = nullptr;
};
} // namespace quenvar
