#pragma once

#include "banks/model/RegionSynthesis.h"

namespace quenvar
{
// One voice's filter. Its default, the one every SoundFont zone uses, is a
// resonant two-pole low-pass: cutoff in absolute cents (8.176 Hz *
// 2^(cents/1200)), resonance in centibels of peak above the passband, read
// as FluidSynth reads it (the resonance less 3.01 dB is the filter's Q in
// decibels). The passband is lowered by half the resonance, as the standard
// asks, and an unresonant filter passes it at unity, so a filter that opens
// fully and is bypassed changes no level. SFZ regions may choose a one-pole
// low-pass, two- or one-pole high-pass, band-pass or band-reject instead
// (cookbook biquads with the same Q). Coefficients change once per control
// block; a low-pass that is fully open with no resonance and nothing
// modulating it is bypassed and costs nothing.
class VoiceFilter
{
public:
    using Response = RegionSynthesis::FilterResponse;

    // The cutoff at and above which an unresonant, unmodulated filter is open.
    static constexpr float openCents = 13500.0f;

    // The frequency of 0 absolute cents.
    static constexpr double zeroCentsHz = 8.176;

    static float cutoffHz (float cents) noexcept;

    // Clears the filter's memory, for a new note.
    void reset() noexcept;

    // Sets the response for the next control block. `modulated` says whether
    // anything may move the cutoff during the note (an envelope, an LFO, a
    // modulator); such a filter keeps running even when it is open.
    void setResponse (float cutoffCents, float resonanceCb, double sampleRate, bool modulated, Response response = Response::lowpass2Pole) noexcept;

    // Sets the response for the control block after the one being filtered,
    // for a filter that runs (modulated): the block being filtered keeps its
    // own until startNextBlock. A voice works out the next block's response
    // before it filters the current one, so that the long chain of steps
    // from cutoff to weights overlaps the filtering instead of holding the
    // next block up.
    void setNextResponse (float cutoffCents, float resonanceCb, double sampleRate, Response response = Response::lowpass2Pole) noexcept;

    // Moves on to the response setNextResponse set, if it was called.
    void startNextBlock() noexcept;

    bool isBypassed() const noexcept { return bypassed; }

    // Filters `numSamples` samples in place; eight at a time where the
    // processor has AVX2 and fused multiply-adds.
    void process (float* samples, int numSamples) noexcept;

private:
    // Inlined into both versions of the per-block work: one for any
    // x86-64, one with AVX2 and fused multiply-adds.
    // Each writes the response it works out into `c`: the one in use or
    // the one set for the next control block.
    struct Coefficients;
    __attribute__ ((always_inline)) void setCoefficients (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept;
    __attribute__ ((always_inline)) void setTwoPole (Coefficients& c, Response response, double sine, double cosine, double resonanceCb) noexcept;
    __attribute__ ((always_inline)) static void setOnePole (Coefficients& c, Response response, double omega) noexcept;
    void setRunning (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept;
    void setInBlocks (Coefficients& c, float cutoffCents, float resonanceCb, double sampleRate, Response response) noexcept;
    __attribute__ ((always_inline)) static void prepareBlocks (Coefficients& c) noexcept;
    void processSerially (float* samples, int numSamples) noexcept;
    void processInBlocks (float* samples, int numSamples) noexcept;

    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    bool bypassed = true;
    // The Q and the low-pass's passband gain for the resonance last set.
    double qResonance = -1.0, q = 1.0, passbandGain = 1.0, halfInverseQ = 0.5;
    // The rate last set, and log2 of the angle per sample at 0 cents there.
    double omegaRate = 0.0, log2OmegaAtZeroCents = 0.0;

    static constexpr int blockSize = 8;

    // A response: its coefficients, and the weights of runs of eight.
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        // The same recursion unrolled over eight samples: each output of a run
        // of eight is a weighted sum of the run's inputs, the two inputs before
        // it and the two outputs before it, so only one run of eight waits on
        // the one before it instead of every sample on the last. The weights
        // come from the impulse responses of the feedback alone (h) and of the
        // whole filter (w), each kept after zeros so that a weight for a sample
        // before the response starts reads zero.
        alignas (32) double impulse[blockSize + 4] {}; // h from index 2
        alignas (32) double wholeResponse[2 * blockSize] {}; // w from index blockSize
        // What the two inputs before the run weigh in each of its outputs.
        alignas (32) double blockEarlier[2][blockSize] {};
        // What the output two before the run weighs in each of its outputs.
        alignas (32) double blockSecond[blockSize] {};
    };

    // The response in use and the one set for the next control block.
    Coefficients sets[2];
    // An index, not a pointer: voices are moved whole when one takes over
    // another's note.
    int active = 0;
    bool nextIsSet = false;
};
} // namespace quenvar
