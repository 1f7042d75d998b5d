#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::test
{
// How far one render of a note is from another's, in dB, with their overall
// levels set aside: two renders of the same note by two synthesisers with
// different gain staging compare by their balance and shape, not loudness.
// Both take the same stretch [from, from + length) of every channel of the
// two renders, which share one sample rate.

// The lowest level either measure counts, below the louder side's loudest
// band or frame: what is quieter is noise, leakage or a tail, whose exact
// level says nothing about the instrument.
constexpr double distanceFloorDb = 50.0;

// Power in the ISO third-octave bands from 50 Hz to 16 kHz (nominal centres
// 1000 x 2^(k/3), k = -13..12), in dB: Hann-windowed spectra of 8192
// samples, hop 4096, averaged over the stretch and summed over the channels,
// each bin counted in the band holding its frequency.
std::vector<double> thirdOctaveBandsDb (const juce::AudioBuffer<float>& sound, int from, int length, double sampleRate);

// The level per 10 ms frame in dB: mean power over the frame, summed over
// the channels. A partial last frame is left out.
std::vector<double> levelEnvelopeDb (const juce::AudioBuffer<float>& sound, int from, int length, double sampleRate);

// The distance of two such lists (bands or frames, the same count): each
// list is moved so that its total power (the power sum of its entries) is
// 0 dB; every entry is then raised to the floor, distanceFloorDb below the
// loudest entry of either; the distance is the RMS over the entries of the
// dB difference. Two renders differing only in gain are 0 dB apart.
double levelNormalisedDistanceDb (const std::vector<double>& ours, const std::vector<double>& theirs);
} // namespace quenvar::test
